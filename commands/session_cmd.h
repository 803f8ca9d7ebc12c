// Helpers shared by the session commands.
#pragma once

// The text of a command line after its first `words` words, as typed.
const char *session_rest_of_line(const char *line, int words);
