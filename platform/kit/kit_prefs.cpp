// The preference store (see kit_prefs.h).
#include "platform/kit/kit_prefs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kit/kit_loop.h"

namespace {

// The single preference store of the process, shared by the open, close, access and save functions
// through ps(). The code here only ever puts an object in root, so after a failed read kit_prefs()
// still has an empty object to hand out.
struct prefs_state {
    bool open = false;
    std::string path;
    nlohmann::json root = nlohmann::json::object();
};

prefs_state &ps()
{
    static prefs_state s;
    return s;
}

// Creates every missing directory of `dir`.
bool make_dirs(const std::string &dir)
{
    std::string sofar;
    size_t p = 0;
    while (p != std::string::npos) {
        // Searching from p + 1 steps over a leading slash: /home/u/.config is tried as /home,
        // /home/u, then whole, when no slash is left and next is npos.
        size_t next = dir.find('/', p + 1);
        sofar = dir.substr(0, next);
        if (!sofar.empty() && mkdir(sofar.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        p = next;
    }
    return true;
}

} // namespace

std::string kit_prefs_default_path(const std::string &app)
{
    const char *xdg = getenv("XDG_CONFIG_HOME");
    std::string base;
    // Only an absolute XDG_CONFIG_HOME counts; an empty or relative one falls back to HOME.
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char *home = getenv("HOME");
        if (!home || !*home)
            return "";
        base = std::string(home) + "/.config";
    }
    return base + "/" + app + "/prefs.json";
}

bool kit_prefs_open(const std::string &path)
{
    prefs_state &s = ps();
    s.open = true;
    s.path = path;
    s.root = nlohmann::json::object();
    struct stat st;
    // A file that does not exist yet is no failure: the store stays open and empty.
    if (stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR))
        return true;
    std::ifstream in(path, std::ios::binary);
    if (!in || !S_ISREG(st.st_mode)) {
        fprintf(stderr, "%s: preference file %s cannot be read; ignored\n", kit_app_name(), path.c_str());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The false turns exceptions off, so malformed text comes back as a discarded value.
    nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        fprintf(stderr, "%s: preference file %s is malformed; ignored\n", kit_app_name(), path.c_str());
        return false;
    }
    s.root = std::move(j);
    return true;
}

void kit_prefs_close()
{
    ps() = prefs_state();
}

bool kit_prefs_available() { return ps().open; }
const std::string &kit_prefs_path() { return ps().path; }
nlohmann::json &kit_prefs() { return ps().root; }

bool kit_prefs_save(std::string *error)
{
    prefs_state &s = ps();
    auto fail = [&](const std::string &what) {
        if (error)
            *error = what + ": " + strerror(errno);
        return false;
    };
    if (!s.open)
        return fail("no preference store");
    size_t slash = s.path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !make_dirs(s.path.substr(0, slash)))
        return fail("cannot create the folder of " + s.path);
    // The temporary file sits in the target's folder because rename cannot cross file systems; the
    // process id keeps two running programs from sharing one.
    std::string tmp = s.path + ".tmp" + std::to_string(getpid());
    FILE *f = fopen(tmp.c_str(), "wb");
    if (!f)
        return fail("cannot write " + tmp);
    std::string text = s.root.dump(2) + "\n";
    bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    // "&& ok" stands last so that each call runs even after an earlier failure; otherwise a short
    // write would leave the file unclosed.
    ok = fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = fclose(f) == 0 && ok;
    if (!ok || rename(tmp.c_str(), s.path.c_str()) != 0) {
        // The message is built before unlink, which may overwrite errno.
        bool r = fail("cannot write " + s.path);
        unlink(tmp.c_str());
        return r;
    }
    return true;
}

nlohmann::json kit_rect_to_json(const kit_rect &r)
{
    return {{"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h}};
}

bool kit_rect_from_json(const nlohmann::json &j, kit_rect *r)
{
    if (!j.is_object())
        return false;
    int v[4];
    const char *keys[4] = {"x", "y", "w", "h"};
    for (int i = 0; i < 4; i++) {
        auto it = j.find(keys[i]);
        if (it == j.end() || !it->is_number_integer())
            return false;
        long long n = it->get<long long>();
        // Tested while still a long long, before narrowing to int. *r is written only once all
        // four values have passed.
        if (n < -100000 || n > 100000)
            return false;
        v[i] = int(n);
    }
    if (v[2] <= 0 || v[3] <= 0)
        return false;
    *r = {v[0], v[1], v[2], v[3]};
    return true;
}
