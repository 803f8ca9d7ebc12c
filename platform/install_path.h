// Where a program finds the files installed with it.  In the build tree
// the modules and help pages sit beside the programs; an installed tree
// keeps programs in bin/, modules in lib/dogwood/ and help pages in
// share/dogwood/ under the same prefix.  Both layouts are searched, so a
// program works from either without configuration.
#pragma once

#include <string>

// The folder of the running program, without a trailing slash; "" when the
// system cannot say.
std::string plat_exe_dir();

// The kinds of installed file, each with its folder of an installed tree.
enum plat_install_kind {
    PLAT_MODULE,  // lib/dogwood: the window back end, plug-ins, port driver
    PLAT_DATA,    // share/dogwood: help pages
};

// The path of file `name` of the given kind: beside the program when it is
// there, else in the installed tree's folder for the kind; "" when neither
// holds it.
std::string plat_installed_file(const char *name, plat_install_kind kind);

// The folder that holds files of the given kind: the program's own folder
// when `probe` is there (or probe is null and the installed folder is
// missing), else the installed tree's folder for the kind.
std::string plat_installed_dir(plat_install_kind kind, const char *probe);
