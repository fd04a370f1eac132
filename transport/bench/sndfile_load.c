/* Reads a whole wave file's samples through libsndfile, for the wave load
 * benchmark: cc sndfile_load.c -lsndfile; ./a.out FILE. */
#include <sndfile.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    SF_INFO info = {0};
    SNDFILE* f = sf_open(argv[1], SFM_READ, &info);
    if (!f) {
        fprintf(stderr, "%s\n", sf_strerror(NULL));
        return 1;
    }
    const sf_count_t bytes = info.frames * info.channels * 2;
    short* data = malloc((size_t)bytes);
    const sf_count_t got = sf_readf_short(f, data, info.frames);
    sf_close(f);
    printf("%lld frames\n", (long long)got);
    free(data);
    return got == info.frames ? 0 : 1;
}
