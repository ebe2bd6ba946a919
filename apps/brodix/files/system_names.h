// One form of a name from the command line to the system call.  brodix keeps every name as UTF-8 text; on
// Windows it reads its arguments as wide characters and converts a name to UTF-16 at each call of the
// system's wide-character functions (the only conversion each way), and to the system code page only where a
// name is handed to the module, whose names are in that code page.  On POSIX systems a name is its bytes,
// passed on unchanged.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace brodix {

#if defined(_WIN32)
// The program's arguments, from the wide-character command line, as UTF-8.  Throws failure for an argument
// that is no text (a lone half of a surrogate pair), which no file can be named by in UTF-8.
std::vector<std::string> wide_arguments();

// UTF-8 to UTF-16 for a call of the system; throws failure for bytes that are no UTF-8.
std::wstring wide(const std::string &utf8);
// UTF-16 from the system to UTF-8 (a lone surrogate becomes U+FFFD).
std::string utf8(const std::wstring &text);

// The system's words for a Windows error ("Access is denied."), without the final full stop.
std::string windows_reason(unsigned long error);

// The system's conversion from UTF-16 to a code page (WideCharToMultiByte's arguments and result).  Tests put
// another function here to hold the conversion to what the system documents for a code page.
using wide_to_narrow_call = int (*)(unsigned code_page, unsigned long flags, const wchar_t *wide, int wide_size,
                                    char *out, int out_size, const char *default_char, int *used_default);
extern wide_to_narrow_call wide_to_narrow;

// `w` in the code page `code_page` (a Windows code page number), into `out`; false when a character has no form
// of its own there (a best fit or the default character would name another file).  UTF-8 (65001) holds every
// character.
bool in_code_page(unsigned code_page, const std::wstring &w, std::string &out);
// Whether the system code page, in which the module takes and reads names, holds every character of `name`.
bool in_system_code_page(const std::string &name);
#endif

// The name as the module takes it: on Windows in the system code page and at most 259 bytes long, else by the
// short name (8.3) of an existing file when that has such a form; a name with neither is refused with failure
// "cannot use `name`: ...".  Unchanged elsewhere.
std::string module_name(const std::string &name);
// A name that the module gave back, in brodix's form.
std::string name_from_module(const std::string &name);

// A path object for a name, and the name of a path object, without the runtime's narrow conversion (which on
// Windows reads a name in another encoding).
std::filesystem::path path_of(const std::string &name);
std::string name_of(const std::filesystem::path &path);

}  // namespace brodix
