// A stand-in for the multiplayer client's injector ("haulnet-cli.exe" among haulnet-cli's data
// files), built for Windows. Its command line is the one haulnet-cli gives the real one: the game
// folder, the mods folder, then the game's options. It starts the game of that folder with the
// options and ends when the game has ended, as the real injector does; it loads no mod.
#include <stdio.h>
#include <wchar.h>
#include <windows.h>

typedef WCHAR*(CDECL* DosFileName)(const char*);

// haulnet-cli passes the folders as Unix paths; Wine turns them into the drive paths a Windows
// program can open.
static int windowsPath(const wchar_t* given, wchar_t* out, size_t size) {
    if (given[0] != L'/') {
        wcsncpy(out, given, size - 1);
        out[size - 1] = 0;
        return 1;
    }
    DosFileName toDos =
        (DosFileName)(void*)GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_dos_file_name");
    char unix[4 * MAX_PATH];
    if (!toDos || WideCharToMultiByte(CP_UTF8, 0, given, -1, unix, sizeof unix, NULL, NULL) <= 0)
        return 0;
    WCHAR* dos = toDos(unix);
    if (!dos)
        return 0;
    wcsncpy(out, dos, size - 1);
    out[size - 1] = 0;
    HeapFree(GetProcessHeap(), 0, dos);
    return 1;
}

static void appendArgument(wchar_t* line, size_t size, const wchar_t* word) {
    const int quoted = wcschr(word, L' ') != NULL || word[0] == 0;
    if (line[0])
        wcsncat(line, L" ", size - wcslen(line) - 1);
    if (quoted)
        wcsncat(line, L"\"", size - wcslen(line) - 1);
    wcsncat(line, word, size - wcslen(line) - 1);
    if (quoted)
        wcsncat(line, L"\"", size - wcslen(line) - 1);
}

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        fputs("stand-in injector: expected the game folder and the mods folder\n", stderr);
        return 2;
    }
    wchar_t folder[MAX_PATH], game[MAX_PATH], bin[MAX_PATH];
    if (!windowsPath(argv[1], folder, MAX_PATH)) {
        fputs("stand-in injector: cannot map the game folder\n", stderr);
        return 2;
    }
    swprintf(bin, MAX_PATH, L"%ls\\bin\\win_x64", folder);
    swprintf(game, MAX_PATH, L"%ls\\eurotrucks2.exe", bin);
    if (GetFileAttributesW(game) == INVALID_FILE_ATTRIBUTES)
        swprintf(game, MAX_PATH, L"%ls\\amtrucks.exe", bin);

    static wchar_t line[32768];
    appendArgument(line, 32768, game);
    for (int i = 3; i < argc; ++i)
        appendArgument(line, 32768, argv[i]);

    printf("injector: starting the game\n");
    fflush(stdout);
    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process;
    if (!CreateProcessW(game, line, NULL, NULL, TRUE, 0, NULL, bin, &startup, &process)) {
        fprintf(stderr, "stand-in injector: cannot start the game (error %lu)\n", GetLastError());
        return 3;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    printf("injector: the game has ended\n");
    fflush(stdout);
    return (int)status;
}
