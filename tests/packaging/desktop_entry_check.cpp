// Loads desktop entries the way menus built on GLib do, and fails for any entry GLib would
// not show: a TryExec or Exec program not found on PATH, a malformed line, an entry hidden
// from menus. desktop-file-validate checks the syntax only; a TryExec with a field code,
// for one, passes it and still hides the program from such menus.
//
//   desktop_entry_check FILE.desktop...    (the programs looked up on the caller's PATH)

#include <gio/gdesktopappinfo.h>
#include <glib.h>

#include <cstdio>
#include <initializer_list>

namespace {

void explain(const char *file)
{
    // GLib answers no reason: the keys it looks at are looked at again here.
    GKeyFile *entry = g_key_file_new();
    GError *error = nullptr;
    if (!g_key_file_load_from_file(entry, file, G_KEY_FILE_NONE, &error)) {
        std::fprintf(stderr, "%s: %s\n", file, error->message);
        g_error_free(error);
        g_key_file_free(entry);
        return;
    }
    for (const char *key : {G_KEY_FILE_DESKTOP_KEY_TRY_EXEC, G_KEY_FILE_DESKTOP_KEY_EXEC}) {
        char *value = g_key_file_get_string(entry, G_KEY_FILE_DESKTOP_GROUP, key, nullptr);
        if (value == nullptr) {
            continue;
        }
        char *program = value;
        char **argv = nullptr;
        // Exec is a command line; TryExec is a program's name or path, taken whole.
        if (g_str_equal(key, G_KEY_FILE_DESKTOP_KEY_EXEC)
            && g_shell_parse_argv(value, nullptr, &argv, nullptr)) {
            program = argv[0];
        }
        char *found = g_find_program_in_path(program);
        if (found == nullptr) {
            std::fprintf(stderr, "%s: %s program \"%s\" is not found on PATH\n", file, key,
                         program);
        }
        g_free(found);
        g_strfreev(argv);
        g_free(value);
    }
    g_key_file_free(entry);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: desktop_entry_check FILE.desktop...\n");
        return 2;
    }
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        GDesktopAppInfo *info = g_desktop_app_info_new_from_filename(argv[i]);
        if (info == nullptr) {
            std::fprintf(stderr, "%s: GLib cannot load this entry\n", argv[i]);
            explain(argv[i]);
            ++failed;
            continue;
        }
        if (!g_app_info_should_show(G_APP_INFO(info))) {
            std::fprintf(stderr, "%s: GLib loads it but hides it from menus\n", argv[i]);
            ++failed;
        } else {
            std::printf("%s: %s (%s)\n", argv[i], g_app_info_get_name(G_APP_INFO(info)),
                        g_app_info_get_commandline(G_APP_INFO(info)));
        }
        g_object_unref(info);
    }
    return failed == 0 ? 0 : 1;
}
