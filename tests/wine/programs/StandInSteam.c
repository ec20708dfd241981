// A stand-in for the Windows Steam client, built for Windows: it "logs the user in" by writing
// config\loginusers.vdf beside itself, as Steam does once it is up, and then stays up until the
// bottle is stopped.
#include <stdio.h>
#include <wchar.h>
#include <windows.h>

// Long enough for any test; short enough that a broken test never leaves it behind for good.
#define LIFETIME_MILLISECONDS (10 * 60 * 1000)

int wmain(void) {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(NULL, path, MAX_PATH);
    wchar_t* slash = wcsrchr(path, L'\\');
    if (slash)
        *slash = 0;
    wcscat(path, L"\\config");
    CreateDirectoryW(path, NULL);
    wcscat(path, L"\\loginusers.vdf");
    FILE* users = _wfopen(path, L"wb");
    if (users) {
        fputs("\"users\"\n{\n\t\"76561190000000001\"\n\t{\n\t\t\"AccountName\"\t\t\"standin\"\n"
              "\t\t\"RememberPassword\"\t\t\"1\"\n\t\t\"MostRecent\"\t\t\"1\"\n\t}\n}\n",
              users);
        fclose(users);
    }
    Sleep(LIFETIME_MILLISECONDS);
    return 0;
}
