// Stands in for libSDL2-2.0.so.0, which haulnet-cli only opens to see that it is there.
extern "C" int SDL_Init(unsigned int) {
    return 0;
}
