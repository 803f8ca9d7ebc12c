// The names the condition-code and bus checkers (cmd_arg_cond_code,
// cmd_arg_bus) accept for the working device's type, in their order, for
// the lists the dialogs offer: the count, the names in *names.
#pragma once

int cmd_cond_code_names(const char *const **names);
int cmd_bus_names(const char *const **names);
