// The dspsim command line and the start of the windowed front end on the
// virtual back end (see gui_args.h).
#include "gui/gui_args.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gui/gui_start.h"
#include "platform/kit/kit_headless.h"
#include "platform/kit/kit_prefs.h"

namespace {

// The value of an option given as "--name=value" or "--name value".
bool option_value(const char *name, int argc, char **argv, int *i, std::string *value, bool *matched)
{
    // The return value tells only whether the option is well formed: another option gives true
    // with matched false, and false means this option was found without a value.
    size_t n = strlen(name);
    const char *a = argv[*i];
    *matched = false;
    if (strncmp(a, name, n) != 0)
        return true;
    if (a[n] == '=') {
        *matched = true;
        *value = a + n + 1;
        return !value->empty();
    }
    // A longer name that merely starts the same, such as --prefsx, counts as no match, so the
    // caller can report it as unknown.
    if (a[n] != 0)
        return true;
    *matched = true;
    // The value is the next word whatever it looks like, and i moves onto it so that the caller's
    // loop does not read it again.
    if (*i + 1 >= argc)
        return false;
    *value = argv[++*i];
    return true;
}

// Held here because the start_kit hook has no parameter for a script; dspsim_run_virtual sets it
// before the kit starts.
std::string script_path;

bool start_virtual_kit(const char *app, const kit_settings &settings, std::string *error)
{
    kit_headless_start(app, settings);
    return script_path.empty() || kit_headless_load_script(script_path, error);
}

} // namespace

static int run_windowed(const dspsim_args &args);

// An option word: "-x" or "--name" (a lone "-" is a word).
static bool option_word(const char *a) { return a[0] == '-' && a[1] != 0; }

// Works in two passes: the first settles the mode and checks which options go together, the second
// collects values and words. On false, error holds the message.
bool dspsim_parse_args(int argc, char **argv, dspsim_args *out, std::string *error, bool windows_by_default,
                       size_t max_words, bool relay_option)
{
    *out = dspsim_args();
    out->rest.push_back(argc > 0 ? argv[0] : "dspsim");
    bool ours = false, script = false, headless = false, real = false;
    // Help or version ends parsing at once with success, before any conflict is checked, and rest
    // then holds just the program name.
    for (int k = 1; k < argc && strcmp(argv[k], "--") != 0; k++)
        if (strcmp(argv[k], "--help") == 0 || strcmp(argv[k], "--version") == 0) {
            (argv[k][2] == 'h' ? out->help : out->version) = true;
            return true;
        } else if (relay_option && strcmp(argv[k], "-d") == 0) {
            k++;   // its address is no option, whatever it looks like
        } else if (strcmp(argv[k], "--windows=virtual") == 0) {
            out->windows = true;
        } else if (strcmp(argv[k], "--windows") == 0) {
            real = true;
        } else if (strcmp(argv[k], "--headless") == 0) {
            headless = true;
        } else if (strncmp(argv[k], "--ui-script", 11) == 0) {
            script = ours = true;
        } else if (strncmp(argv[k], "--prefs", 7) == 0 || strcmp(argv[k], "--single-document") == 0) {
            ours = true;
        }
    // At this point out->windows stands for --windows=virtual alone, so the sum counts modes:
    // --headless with --windows gives 2 and is refused. The next step sets the flag for real
    // windows too, so this test has to come first.
    if (int(headless) + int(real) + int(out->windows) > 1) {
        *error = "--headless, --windows and --windows=virtual exclude each other";
        return false;
    }
    if (real || (windows_by_default && !headless && !out->windows))
        out->windows = out->real_windows = true;
    // Tested after the default mode is applied, so --prefs alone is accepted when windows are the
    // default.
    if (!out->windows && ours) {
        *error = "--ui-script, --prefs and --single-document need --windows or --windows=virtual";
        return false;
    }
    if (script && out->real_windows) {
        *error = "--ui-script needs --windows=virtual (a person is the user of real windows)";
        return false;
    }
    // Kept apart so that -d and its address come before the words in rest, wherever they stood on
    // the command line.
    std::vector<std::string> words, relay;
    bool options = true;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (!options || !option_word(a)) {
            words.push_back(a);
            continue;
        }
        if (strcmp(a, "--") == 0) {
            options = false;
            continue;
        }
        if (relay_option && strcmp(a, "-d") == 0) {
            if (i + 1 >= argc || !relay.empty()) {
                *error = i + 1 >= argc ? "-d needs the Relay's address" : "-d given twice";
                return false;
            }
            relay = {a, argv[++i]};
            continue;
        }
        // The first pass has already acted on these.
        if (strcmp(a, "--headless") == 0 || strcmp(a, "--windows=virtual") == 0 || strcmp(a, "--windows") == 0)
            continue;
        if (strcmp(a, "--single-document") == 0) {
            out->single_document = true;
            continue;
        }
        bool matched;
        std::string value;
        // The --prefs test runs only if --ui-script did not match, since it would reset matched.
        // The pointer a stays on the option even when i has moved to its value, so the later uses
        // of a still see the name.
        if (!option_value("--ui-script", argc, argv, &i, &value, &matched) ||
            (!matched && !option_value("--prefs", argc, argv, &i, &value, &matched))) {
            *error = std::string(a) + " needs a file name";
            return false;
        }
        if (!matched) {
            *error = std::string("unknown option ") + a;
            return false;
        }
        (strncmp(a, "--ui-script", 11) == 0 ? out->ui_script : out->prefs) = value;
    }
    if (words.size() > max_words) {
        *error = out->windows && !relay_option ? "one start-up line at most (quote a line with blanks)"
                                                : "one command file at most";
        return false;
    }
    out->rest.insert(out->rest.end(), relay.begin(), relay.end());
    out->rest.insert(out->rest.end(), words.begin(), words.end());
    return true;
}

int dspsim_run_virtual(const dspsim_args &args)
{
    script_path = args.ui_script;
    gui_launch.start_kit = start_virtual_kit;
    // This pointer borrows from args, which must therefore outlive the run.
    gui_launch.prefs_path = args.prefs.empty() ? nullptr : args.prefs.c_str();
    gui_launch.session_to_stdout = true;
    return run_windowed(args);
}

int dspsim_run_windows(const dspsim_args &args,
                       bool (*start_kit)(const char *app, const kit_settings &settings, std::string *error))
{
    // Static, so the pointer stored in gui_launch stays valid after this function returns.
    static std::string prefs;
    prefs = args.prefs.empty() ? kit_prefs_default_path(gui_program_name(args.rest[0].c_str())) : args.prefs;
    gui_launch.start_kit = start_kit;
    gui_launch.prefs_path = prefs.empty() ? nullptr : prefs.c_str();
    gui_launch.session_to_stdout = false;
    int status = run_windowed(args);
    return status;
}

static int run_windowed(const dspsim_args &args)
{
    gui_launch.settings = kit_settings();
    // DSPSIM_MDI=0 asks for top-level windows as --single-document does.
    const char *mdi = getenv("DSPSIM_MDI");
    // The environment variable counts for real windows only, and only when it is exactly 0; unset
    // or any other value leaves mdi on unless --single-document is given.
    gui_launch.settings.mdi = !args.single_document && !(args.real_windows && mdi && strcmp(mdi, "0") == 0);
    std::vector<char *> argv;
    for (const std::string &s : args.rest)
        argv.push_back(const_cast<char *>(s.c_str()));
    // The closing null follows the convention of main and is left out of the count: three strings
    // in rest make a vector of four and an argc of 3.
    argv.push_back(nullptr);
    return (gui_launch.entry ? gui_launch.entry : gui_main)(int(argv.size()) - 1, argv.data());
}

int gui_program_dispatch(dspsim_args &args, const char *prog,
                         bool (*start_kit)(const char *app, const kit_settings &settings, std::string *error),
                         int (*text_main)(int argc, char **argv))
{
    // Real windows are tested first because they set args.windows as well. The help and version
    // flags are not looked at here.
    if (args.real_windows) {
        if (!start_kit) {
            fprintf(stderr, "%s: this build has no window back end (built without Qt 6): use --headless\n", prog);
            return 2;
        }
        return dspsim_run_windows(args, start_kit);
    }
    if (args.windows)
        return dspsim_run_virtual(args);
    std::vector<char *> text_argv;
    for (std::string &a : args.rest)
        text_argv.push_back(a.data());
    text_argv.push_back(nullptr);
    return text_main(int(args.rest.size()), text_argv.data());
}
