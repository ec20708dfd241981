// A stand-in for the truck game, built for Windows: it carries a version resource of its own
// (StandInGame.rc), writes the game's log and the multiplayer client's log where the real
// programs write them (the Windows user's Documents folder, which a bottle maps to the user's
// own), says on its output that it runs, and runs until a file named "stop" appears beside it.
// The same program stands in for both games: its file name tells which one it is.
#include <shlobj.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

// Long enough for any test; short enough that a broken test never leaves it behind for good.
#define LIFETIME_MILLISECONDS (10 * 60 * 1000)
#define POLL_MILLISECONDS 50

static void folderOf(wchar_t* path) {
    wchar_t* slash = wcsrchr(path, L'\\');
    if (slash)
        *slash = 0;
}

static void appendUtf8(FILE* file, const wchar_t* text) {
    char bytes[4 * MAX_PATH];
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, NULL, NULL);
    if (n > 0)
        fputs(bytes, file);
}

int wmain(int argc, wchar_t** argv) {
    wchar_t self[MAX_PATH], stopFile[MAX_PATH], documents[MAX_PATH], folder[MAX_PATH],
        path[MAX_PATH];
    GetModuleFileNameW(NULL, self, MAX_PATH);
    const wchar_t* name = wcsrchr(self, L'\\') ? wcsrchr(self, L'\\') + 1 : self;
    const int ats = _wcsicmp(name, L"amtrucks.exe") == 0;

    wcscpy(stopFile, self);
    folderOf(stopFile);
    wcscat(stopFile, L"\\stop");

    if (SHGetFolderPathW(NULL, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, NULL, 0, documents) != S_OK) {
        fputs("stand-in game: no Documents folder\n", stderr);
        return 2;
    }

    // The game's log: its command line first, then the lines that tell a finished load.
    swprintf(folder, MAX_PATH, L"%ls\\%ls", documents,
             ats ? L"American Truck Simulator" : L"Euro Truck Simulator 2");
    CreateDirectoryW(folder, NULL);
    swprintf(path, MAX_PATH, L"%ls\\game.log.txt", folder);
    FILE* log = _wfopen(path, L"wb");
    if (!log) {
        fputs("stand-in game: cannot write its log\n", stderr);
        return 2;
    }
    fputs("Stand-in game started\nArguments:", log);
    for (int i = 1; i < argc; ++i) {
        fputs(" ", log);
        appendUtf8(log, argv[i]);
    }
    fputs("\nSet profile finished\nMap loaded\n", log);
    fclose(log);

    // The multiplayer client's log, in its edition's folder.
    swprintf(folder, MAX_PATH, L"%ls\\%ls", documents, ats ? L"Dravik" : L"Zelvor");
    CreateDirectoryW(folder, NULL);
    wcscat(folder, L"\\logs");
    CreateDirectoryW(folder, NULL);
    swprintf(path, MAX_PATH, L"%ls\\client_%lu.txt", folder, GetCurrentProcessId());
    FILE* client = _wfopen(path, L"wb");
    if (client) {
        fputs("[client] Initializing gameplay\n", client);
        fclose(client);
    }

    printf("game running\n");
    fflush(stdout);
    for (DWORD waited = 0; waited < LIFETIME_MILLISECONDS; waited += POLL_MILLISECONDS) {
        if (GetFileAttributesW(stopFile) != INVALID_FILE_ATTRIBUTES)
            break;
        Sleep(POLL_MILLISECONDS);
    }
    printf("game closed\n");
    fflush(stdout);
    return 0;
}
