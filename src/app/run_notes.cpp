/*
 * Turns the record of a save, or the failure that ended one, into finished lines that each begin
 * with kPrefix. SaveNoteLines sets the order: files written, old copies kept, the steps that a
 * move asks for, a launcher left behind, and last the advice for a disk image. The failure lines
 * are put together from the step that failed and from whether the service was a write. The text is
 * only returned, so the caller decides when it is printed.
 */
#include "app/run_notes.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/dos/dos_text.h"

namespace {

// A plain pointer, so the first text joined to it must be a std::string; C++ cannot add two
// character pointers. That is why literals below are wrapped.
constexpr const char* kPrefix = "kelconf: ";

// C:\KEL\KEL.COM gives KEL.COM.
std::string DosNameOf(const std::string& path) {
    // Without a backslash rfind gives npos, and adding 1 wraps it to 0, so a bare KEL.COM comes
    // back whole.
    return path.substr(path.rfind('\\') + 1);
}

// "C:\KEL\ (/home/u/dos/KEL)", or the DOS form alone when there is no host form.
std::string Placed(const std::string& dos, const std::string& host) {
    return Cp437ToUtf8(dos) + (host.empty() ? "" : " (" + host + ")");
}

// The folder of a file, placed.
std::string FolderPlaced(const PlacedFile& file) {
    return Placed(DosDirectoryOf(file.dos_path), HostFolderTextOf(file));
}

// "A", "A and B", "A, B and C".
std::string Listed(const std::vector<std::string>& names) {
    std::string list;
    for (std::size_t at = 0; at < names.size(); ++at) {
        if (at > 0) {
            // With three names, the second gets a comma, as 1 + 1 is not 3, and the third gets
            // "and", as 2 + 1 is.
            list += at + 1 == names.size() ? " and " : ", ";
        }
        list += Cp437ToUtf8(names[at]);
    }
    return list;
}

// One line of output: dos is the key that files are grouped by, host comes from the first file of
// the group, and names keep the order in which the files came.
struct FolderOfFiles {
    std::string dos;
    std::string host;
    std::vector<std::string> names;
};

// The files by folder, each folder where its first file stands.
std::vector<FolderOfFiles> GroupedByFolder(const std::vector<PlacedFile>& files) {
    std::vector<FolderOfFiles> folders;
    for (const PlacedFile& file : files) {
        const std::string dos = DosDirectoryOf(file.dos_path);
        // Folders match only as equal text, so two spellings of one folder would give two lines.
        auto folder = std::find_if(folders.begin(), folders.end(),
                                   [&](const FolderOfFiles& seen) { return seen.dos == dos; });
        if (folder == folders.end()) {
            // insert returns the place of the new group; the old end iterator is not valid once
            // the vector has grown.
            folder = folders.insert(folders.end(), {dos, HostFolderTextOf(file), {}});
        }
        folder->names.push_back(DosNameOf(file.dos_path));
    }
    return folders;
}

// Adds one line for each folder, such as "saved KEL.COM and KEL.CFG in C:\KEL\", and none when
// there are no files. The word in done brings its own trailing space.
void AddFolderLines(std::vector<std::string>& lines, const char* done,
                    const std::vector<PlacedFile>& files) {
    for (const FolderOfFiles& folder : GroupedByFolder(files)) {
        lines.push_back(kPrefix + std::string(done) + Listed(folder.names) + " in " +
                        Placed(folder.dos, folder.host));
    }
}

bool WasErased(const SaveNotes& notes, const std::string& dos_path) {
    return std::any_of(notes.erased.begin(), notes.erased.end(),
                       [&](const PlacedFile& file) { return file.dos_path == dos_path; });
}

// A launcher found outside the KEL directory was not written, so it still points KEL at
// the old settings, unless the move erased it.
bool LauncherLeftBehind(const SaveNotes& notes) {
    const std::string& found = notes.launcher_found.dos_path;
    // An empty path means that no launcher was noted, and is tested before its folder is taken.
    return !found.empty() && DosDirectoryOf(found) != notes.directory_dos &&
           !WasErased(notes, found);
}

// How a failed step is told, around the file's name.
struct StepWords {
    // Both point to string literals, so the pair can be returned and copied without owning
    // anything.
    const char* before;
    const char* after;
};

// The direction matters only for opening, closing and steps without a case of their own; the other
// words already tell what was being done.
StepWords WordsOf(HostStep step, bool writing) {
    switch (step) {
        case HostStep::kOpen:
            return {"cannot open ", writing ? " for writing" : " for reading"};
        case HostStep::kRead:
            return {"cannot read ", ""};
        case HostStep::kWrite:
            return {"cannot write ", ""};
        case HostStep::kFlush:
            return {"cannot flush ", " to disk"};
        case HostStep::kClose:
            return {"cannot close ", writing ? " after writing" : " after reading"};
        case HostStep::kRename:
            return {"cannot rename the new file over ", ""};
        case HostStep::kKeep:
            return {"cannot keep the old ", " under a second name"};
        default:
            return {writing ? "cannot write " : "cannot read ", ""};
    }
}

// Any service that is not one of these two is worded as a read.
bool IsWriting(FileService service) {
    return service == FileService::kWriteByteImage || service == FileService::kWriteTextLines;
}

const char* WhyKept(OldCopyFate fate) {
    switch (fate) {
        case OldCopyFate::kChanged:
            return "it changed after kelconf read it";
        case OldCopyFate::kUnjournaled:
            return "no journal can be made beside it, so a crash could not be put right";
        default:
            return "it holds the same bytes as the new copy, and kelconf cannot tell that it "
                   "is another file";
    }
}

void AddKeptLines(std::vector<std::string>& lines, const SaveNotes& notes) {
    for (const KeptCopy& copy : notes.kept) {
        lines.push_back(kPrefix + std::string("kept the old ") + DosNameOf(copy.file.dos_path) +
                        " in " + FolderPlaced(copy.file) + ": " + WhyKept(copy.fate));
    }
    for (const AttributesLost& lost : notes.attributes_lost) {
        lines.push_back(kPrefix + std::string("the new ") + DosNameOf(lost.file.dos_path) + " in " +
                        FolderPlaced(lost.file) + " lacks " + lost.reason);
    }
}

// "dosbox.conf:28 sets PATH to C:\UTILS;C:\KEL: change C:\KEL to C:\APPS\KEL".
std::string MoveEditLine(const MoveEdit& edit, const std::string& new_directory) {
    const std::string to = WithoutTrailingBackslash(Cp437ToUtf8(new_directory));
    if (edit.kind == MoveEditKind::kPath) {
        return kPrefix + edit.origin + " sets PATH to " + edit.text + ": change " +
               edit.old_directory + " to " + to;
    }
    // A CD line reads, for example, "dosbox.conf:30 cd \kel leads to C:\KEL: change it to lead to
    // C:\APPS\KEL".
    return kPrefix + edit.origin + " " + edit.text + " leads to " + edit.old_directory +
           ": change it to lead to " + to;
}

}  // namespace

std::vector<std::string> SaveNoteLines(const SaveNotes& notes) {
    std::vector<std::string> lines;
    AddFolderLines(lines, "saved ", notes.written);
    AddKeptLines(lines, notes);
    if (notes.moved) {
        AddFolderLines(lines, "erased the old ", notes.erased);
        lines.push_back(kPrefix + std::string("KEL now starts from ") +
                        Placed(notes.directory_dos, notes.directory_host) +
                        ", which the DOS PATH (or the emulator's autoexec) must name");
        for (const MoveEdit& edit : notes.edits) {
            lines.push_back(MoveEditLine(edit, notes.directory_dos));
        }
        // An empty image means a folder drive, where a rescan is enough; for an image the restart
        // advice further down takes its place.
        if (notes.image.empty()) {
            lines.push_back(kPrefix + std::string("an emulator that caches folder listings must "
                                                  "rescan them first (in DOSBox: RESCAN)"));
        }
    }
    // Stands outside the block for a move, because a save that moved nothing can also leave a
    // launcher in another folder.
    if (LauncherLeftBehind(notes)) {
        lines.push_back(kPrefix + std::string("KEL.COM was found in ") +
                        FolderPlaced(notes.launcher_found) +
                        ", and the copy there still holds the old settings");
    }
    if (!notes.image.empty()) {
        lines.push_back(kPrefix + std::string("an emulator that has ") + notes.image +
                        " mounted must be restarted, or mount the image again, before DOS sees "
                        "the change");
    }
    return lines;
}

// Names the whole path, not just the folder, as in "cannot open C:\KEL\KEL.CFG for reading", with
// the reason after a colon when there is one.
std::string FailureNoteLine(const IoFailure& failure) {
    const StepWords words = WordsOf(failure.step, IsWriting(failure.service));
    std::string line = kPrefix + std::string(words.before) +
                       Placed(failure.dos_path, failure.host_path) + words.after;
    if (!failure.reason.empty()) {
        line += ": " + failure.reason;
    }
    return line;
}

std::string PutBackNoteLine(const IoFailure& failure, bool journal_kept) {
    if (!journal_kept) {
        return kPrefix + std::string("the files already replaced were put back as they were");
    }
    // Wrapped as a PlacedFile, DOS path first, so that FolderPlaced can name the folder of the
    // file that failed, where the journal is.
    const PlacedFile file{failure.dos_path, failure.host_path};
    return kPrefix +
           std::string(
               "the files already replaced could not all be put back; the next run "
               "of kelconf puts them back from the journal it left in ") +
           FolderPlaced(file);
}

std::string EndOfInputNoteLine() {
    return std::string(kPrefix) + "end of input";
}
