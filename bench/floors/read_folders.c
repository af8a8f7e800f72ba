/* The floor of listing folders: each given folder read to its end with readdir.
 * Usage: read_folders FOLDER... */
#include <dirent.h>
#include <stdio.h>

int main(int argc, char** argv) {
    unsigned long entries = 0;
    for (int i = 1; i < argc; ++i) {
        DIR* folder = opendir(argv[i]);
        if (folder == NULL) {
            perror(argv[i]);
            return 1;
        }
        while (readdir(folder) != NULL) {
            ++entries;
        }
        closedir(folder);
    }
    return entries == 0;
}
