// Windows: a complete new file put in the place of an existing one by the system's replacement, so that the name
// holds the whole old file or the whole new one whatever the replacement reports.
#pragma once

#if defined(_WIN32)
#include <string>

namespace brodix {

// The system's replacement (ReplaceFileW of `replaced` by `replacement`, the replaced file kept under `backup`):
// non-zero on success, else 0 with the thread's last error set.  Tests put another function here to make it
// fail as the system documents.
using replace_call = int (*)(const wchar_t *replaced, const wchar_t *replacement, const wchar_t *backup);
extern replace_call replace_file_call;

enum class replaced { done, target_gone };

// Replaces the file `to` by the file `from`, keeping `to`'s access list, attributes and streams.  The old file is
// kept under `backup` (a free name in the same folder) while the system works and removed after it succeeded.
// Returns target_gone when `to` no longer exists (nothing was moved: the caller renames `from` into place).
// Throws failure naming `shown` when OUT keeps its old contents; when neither file could be put back under `to`,
// `keep_new` is set (the new file must not be removed) and the message says where each file is.
replaced replace_whole(const std::wstring &to, const std::wstring &from, const std::wstring &backup,
                       const std::string &shown, bool &keep_new);

}  // namespace brodix
#endif
