// A Windows program that prints nothing and ends at once with status 0: in place of winedbg it
// makes a Wine whose process list is empty.
int wmain(void) {
    return 0;
}
