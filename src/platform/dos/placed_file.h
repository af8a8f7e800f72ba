#pragma once

#include <string>

// A file by its full DOS path ("C:\KEL\KEL.COM"), and the text by which the host names it,
// for --show and the notes: for a folder drive its host path, as UTF-8. The host text is
// empty where the DOS view holds no host form.
struct PlacedFile {
    std::string dos_path;
    std::string host_text;
};

// The host text of the folder that holds the file, or empty text.
std::string HostFolderTextOf(const PlacedFile& file);
