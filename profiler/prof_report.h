// The report of a profile: the files it is written to and its sections in
// their order.  The sections write through prof_output.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct prof_data;

// Opens a file for the profiler: mode "r"/"rb" reads, "r+" appends,
// anything else writes (the report files are written through
// prof_open_output instead).  With a new extension the name's own is
// replaced.  Reading and appending look the name up along the search path
// first.  A
// failure gives "Failed to open file %s" at the message level (1 abandons
// the operation).  `mtime`, when given, gets the modification time of a
// file opened for reading.
FILE *prof_open_file(const char *path, const char *mode, const char *new_ext, int level,
                     int64_t *mtime = nullptr);

// Opens an output of the profiler under a temporary name beside path
// (with new_ext in place of its extension, when given), the old contents
// copied in first when `append`: the stream, or the operation abandoned
// with "Failed to open file %s (%s)".
struct obj_out;
FILE *prof_open_output(obj_out *o, const char *path, const char *new_ext, bool append);

// The report files of the current profile: opened; completed (0, or the
// errno of a failure with the file's path in *failed_path).
void prof_report_open(prof_data *d);
int prof_report_close(std::string *failed_path = nullptr);
// One report line: the text (shown as it is) and "\r\n".
void prof_report_line(const char *text);
// The sections of the report, by the profile's state.
void prof_report_sections(prof_data *d);

// The sections (prof_report_*.cpp, prof_coverage.cpp).
void prof_report_basic(prof_data *d);
void prof_report_data_refs(prof_data *d);
void prof_report_symbol_refs(prof_data *d);
void prof_report_occurrences(prof_data *d, bool by_percentage);
void prof_report_loops(prof_data *d, bool by_percentage);
void prof_report_moves(prof_data *d);
void prof_report_modes(prof_data *d);
void prof_report_coverage(prof_data *d);
// The subroutine sections (prof_report_subs.cpp), after the call graph was
// completed; they re-sort the subroutines and edge trees for their lists.
void prof_report_subroutines(prof_data *d);
