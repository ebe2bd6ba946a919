// Windows: the replacement of OUT and what each documented failure of the system's replacement leaves.
#if defined(_WIN32)
#include "files/replace_win32.h"

#include <windows.h>

#include "errors.h"
#include "files/system_names.h"

namespace brodix {

namespace {

int system_replace(const wchar_t *replaced, const wchar_t *replacement, const wchar_t *backup) {
    return ReplaceFileW(replaced, replacement, backup, 0, nullptr, nullptr) != 0 ? 1 : 0;
}

bool exists(const std::wstring &name) { return GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Renames `from` to the free name `to`, flushed to the disk before it returns.
bool move_to_free_name(const std::wstring &from, const std::wstring &to) {
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace

replace_call replace_file_call = system_replace;

replaced replace_whole(const std::wstring &to, const std::wstring &from, const std::wstring &backup,
                       const std::string &shown, bool &keep_new) {
    keep_new = false;
    if (replace_file_call(to.c_str(), from.c_str(), backup.c_str()) != 0) {
        DeleteFileW(backup.c_str());
        return replaced::done;
    }
    const DWORD error = GetLastError();
    const std::string why = "cannot replace " + shown + ": " + windows_reason(error);
    // The system documents what each failure leaves: both files under their own names (1175, and 1176 with a
    // backup name), the old file under the backup name and the new one under its own (1177), or, on 1176
    // without a backup name, the old file gone.  What is where is looked at rather than taken from the code.
    if (exists(to)) {
        // The old file in its place.
        if (!exists(backup)) throw failure(why);
        // The new file reached OUT after all.
        if (!exists(from)) {
            DeleteFileW(backup.c_str());
            return replaced::done;
        }
        // Something else took OUT's name meanwhile: both files are kept, below.
    } else {
        if (exists(backup)) {
            // The old file, with its access list and attributes, goes back to its name.
            if (move_to_free_name(backup, to)) throw failure(why);
        } else if (error == ERROR_FILE_NOT_FOUND && exists(from)) {
            return replaced::target_gone;
        }
        // The old file is gone from its name: the new one, complete, takes it.
        if (exists(from) && move_to_free_name(from, to)) {
            DeleteFileW(backup.c_str());
            return replaced::done;
        }
    }
    keep_new = exists(from);
    std::string where;
    if (exists(backup)) where += "; the old contents are in " + utf8(backup);
    if (keep_new) where += "; the new contents are in " + utf8(from);
    throw failure(why + where);
}

}  // namespace brodix
#endif
