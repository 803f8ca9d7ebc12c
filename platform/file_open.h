// Opening the files a user names for reading.  A FIFO, a device or a
// directory given where a file is wanted would block in open() until a
// writer comes, or feed input without end: only regular files are opened,
// and the open itself never waits.
#pragma once

#include <cstdio>

// The stream of a regular file opened with an fopen read mode ("r", "rb",
// "r+b"), or null (errno set; plat_not_regular tells the reason apart).
FILE *plat_fopen_regular(const char *path, const char *mode);
// 1 when path names something that exists but is not a regular file.
int plat_not_regular(const char *path);
