// The Windows side of files.h: scratch files and replaced output.  Every name is handed to the system's
// wide-character functions (system_names.h), and every failure of the system is told in its own words.
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include "errors.h"
#include "files/files.h"
#include "files/interrupt_cleanup.h"
#include "files/replace_win32.h"
#include "files/system_names.h"

namespace brodix {

namespace {

[[noreturn]] void fail_with(const std::string &what, DWORD error) {
    throw failure(what + ": " + windows_reason(error));
}

// The full name of `name` as the system makes it: a drive-relative name (C:out.bin) is taken in that drive's
// current folder, a device name (NUL, CON, COM1, nul.txt where the system takes it for the device) gives the
// device's name (\\.\NUL).
std::wstring full_name(const std::wstring &name, const std::string &shown) {
    std::wstring out(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetFullPathNameW(name.c_str(), static_cast<DWORD>(out.size()), out.data(), nullptr);
        if (n == 0) fail_with("cannot write " + shown, GetLastError());
        if (n < out.size()) {
            out.resize(n);
            return out;
        }
        out.resize(n + 1);
    }
}

bool device_name(const std::wstring &full) { return full.rfind(L"\\\\.\\", 0) == 0; }

// The name in the file system of the object behind `h` when that is a file or folder on a volume; nothing for
// a device (a character device, a pipe, a raw volume).
std::optional<std::wstring> file_system_name(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(h) != FILE_TYPE_DISK || GetFileInformationByHandle(h, &info) == 0) return std::nullopt;
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()),
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) return std::nullopt;
        if (n < name.size()) {
            name.resize(n);
            return name;
        }
        name.resize(n + 1);
    }
}

HANDLE open_for_attributes(const std::wstring &name) {
    return CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// What a name in the device namespace (\\.\) stands for, told by the object that the system opens for it and
// never by how the name is spelt.  A device (NUL, CON, COM1, a pipe, a raw volume) is opened once, for writing,
// by the name as given (CON stands for the console's output there), and returned as a stream to write in place.
// A file or folder on a volume, reached through the volume's name (\\.\C:\t\f.bin), gives its name in the file
// system, to be replaced like every file; so does a file not there yet in a folder that is there.  Neither:
// the system's error in `error`.
struct device_or_file {
    std::FILE *device = nullptr;
    std::optional<std::wstring> file;
};
device_or_file device_namespace_object(const std::wstring &name, const std::wstring &full, DWORD &error) {
    device_or_file found;
    HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        found.file = file_system_name(h);
        if (found.file)
            CloseHandle(h);
        else
            found.device = stream_over_handle(h, true, error);
        return found;
    }
    error = GetLastError();
    // A read-only file, a folder or a file held by another process cannot be opened for writing: it is looked at
    // for its name, and the checks of every OUT take it from there.
    h = open_for_attributes(full);
    if (h != INVALID_HANDLE_VALUE) {
        found.file = file_system_name(h);
        CloseHandle(h);
        return found;
    }
    if (error != ERROR_FILE_NOT_FOUND) return found;
    const std::size_t slash = full.find_last_of(L"\\/");
    if (slash == std::wstring::npos || slash < 4 || slash + 1 == full.size()) return found;
    h = open_for_attributes(full.substr(0, slash));
    if (h == INVALID_HANDLE_VALUE) return found;
    const std::optional<std::wstring> folder = file_system_name(h);
    CloseHandle(h);
    if (!folder) return found;
    const DWORD attributes = GetFileAttributesW(folder->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return found;
    const bool sep = !folder->empty() && folder->back() == L'\\';
    found.file = *folder + (sep ? L"" : L"\\") + full.substr(slash + 1);
    return found;
}

// The longest name that the system's calls take without the extended form (\\?\), NUL excluded.
constexpr std::size_t plain_name_max = MAX_PATH - 1;
// The longest name of a scratch file in a folder: a separator, ".brodix-", the process number, "-", a random
// number, ".tmp" (and a backup's ".old" in its place).
constexpr std::size_t scratch_name_max = 1 + 8 + 10 + 1 + 10 + 4;

// A full name (C:\dir\f, \\server\share\f) in the extended form, which no length limit applies to, when it or the
// scratch file beside it is too long for the plain form; as it is otherwise.
std::wstring long_form(const std::wstring &full, std::size_t folder_size) {
    if (full.size() <= plain_name_max && folder_size + scratch_name_max <= plain_name_max) return full;
    if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return L"\\\\?\\" + full;
    if (full.rfind(L"\\\\", 0) == 0 && full.rfind(L"\\\\?\\", 0) != 0 && full.rfind(L"\\\\.\\", 0) != 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return full;
}

// The folder part of a full name (without its last separator).
std::wstring folder_part(const std::wstring &full) {
    const std::size_t slash = full.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return L".";
    // The root of a drive keeps its separator (C:\).
    if (slash == 2 && full[1] == L':') return full.substr(0, 3);
    return full.substr(0, slash);
}

// The file at the end of the links and junctions that `full` passes through, asked of the system: the target is
// opened and its final name taken.  A name that is no link is returned as it is.  Throws failure for a link
// whose target cannot be opened (a dangling link, a loop).
std::wstring final_name(const std::wstring &full, const std::string &shown) {
    const DWORD attributes = GetFileAttributesW(full.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return full;
    HANDLE h = CreateFileW(full.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        fail_with("cannot write " + shown + ": its link's target cannot be opened", GetLastError());
    std::wstring out(MAX_PATH, L'\0');
    DWORD n = 0;
    for (;;) {
        n = GetFinalPathNameByHandleW(h, out.data(), static_cast<DWORD>(out.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0 || n < out.size()) break;
        out.resize(n + 1);
    }
    const DWORD error = GetLastError();
    CloseHandle(h);
    if (n == 0) fail_with("cannot write " + shown + ": its link's target has no name", error);
    out.resize(n);
    return out;
}

// A security descriptor whose access list grants the process's user all access and nobody else anything, and is
// protected from the entries a folder passes on.
class owner_only_descriptor {
public:
    owner_only_descriptor() {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) fail(GetLastError());
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        user_.resize(size);
        const bool got = size != 0 && GetTokenInformation(token, TokenUser, user_.data(), size, &size);
        const DWORD error = GetLastError();
        CloseHandle(token);
        if (!got) fail(error);
        PSID sid = reinterpret_cast<TOKEN_USER *>(user_.data())->User.Sid;
        acl_.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid));
        ACL *acl = reinterpret_cast<ACL *>(acl_.data());
        if (!InitializeAcl(acl, static_cast<DWORD>(acl_.size()), ACL_REVISION) ||
            !AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid) ||
            !InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
            !SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) ||
            !SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
            fail(GetLastError());
        attributes_.nLength = sizeof attributes_;
        attributes_.lpSecurityDescriptor = &descriptor_;
        attributes_.bInheritHandle = FALSE;
    }
    SECURITY_ATTRIBUTES *attributes() { return &attributes_; }

private:
    [[noreturn]] static void fail(DWORD error) {
        throw failure("cannot make a file readable by its owner alone: " + windows_reason(error));
    }
    std::vector<unsigned char> user_;  // TOKEN_USER, which holds the user's SID
    std::vector<unsigned char> acl_;   // DWORD-aligned by the allocator
    SECURITY_DESCRIPTOR descriptor_{};
    SECURITY_ATTRIBUTES attributes_{};
};

// Opens a new file for binary writing, failing when the name exists already; owner alone may open it unless
// `inherit_access`.  The file is shared for deletion, so that the console handler can remove it on an interrupt
// while it is open.  Null with the error in `error`.
std::FILE *create_new(const std::wstring &path, bool inherit_access, DWORD &error) {
    std::optional<owner_only_descriptor> owner_only;
    if (!inherit_access) owner_only.emplace();
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           owner_only ? owner_only->attributes() : nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return nullptr;
    }
    std::FILE *f = stream_over_handle(h, true, error);
    if (f == nullptr) DeleteFileW(path.c_str());
    return f;
}

}  // namespace

std::FILE *stream_over_handle(void *handle, bool write, unsigned long &error) {
    const int fd =
        _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), (write ? _O_WRONLY : _O_RDONLY) | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        error = ERROR_TOO_MANY_OPEN_FILES;
        return nullptr;
    }
    std::FILE *f = _fdopen(fd, write ? "wb" : "rb");
    if (f == nullptr) {
        _close(fd);
        error = ERROR_NOT_ENOUGH_MEMORY;
    }
    return f;
}

bool create_owner_only(const std::string &path) {
    owner_only_descriptor owner_only;
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, owner_only.attributes(), CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return true;
    }
    switch (GetLastError()) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            errno = EEXIST;
            break;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            errno = ENOENT;
            break;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            errno = EACCES;
            break;
        case ERROR_DISK_FULL:
            errno = ENOSPC;
            break;
        default:
            errno = EIO;
            break;
    }
    return false;
}

scratch_file::scratch_file(const std::string &dir, const std::string &shown, bool inherit_access) : shown_(shown) {
    std::random_device rd;
    std::string base = dir.empty() ? std::string(".") : dir;
    if (base.back() != '/' && base.back() != '\\') base += '\\';
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate =
            base + ".brodix-" + std::to_string(_getpid()) + "-" + std::to_string(rd()) + ".tmp";
        const std::wstring name = wide(candidate);
        const std::string registered = utf8(full_name(name, shown_));
        DWORD error = 0;
        {
            // No interruption between the creation and the registration: the file is removed on one either way.
            const interrupts_held held;
            // The console handler runs beside this thread: the name is registered before the file exists (a file
            // of this process's number and a random one can only be a scratch file left by a process before).
            slot_ = remember_scratch(registered);
            stream_ = create_new(name, inherit_access, error);
            if (stream_ == nullptr) {
                forget_scratch(slot_);
                slot_ = -1;
            }
        }
        if (stream_ != nullptr) {
            path_ = candidate;
            return;
        }
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            fail_with("cannot write " + shown_ + ": no new file in " + base, error);
    }
    throw failure("cannot write " + shown_ + ": no file of a unique name in " + base);
}

scratch_file::~scratch_file() {
    const interrupts_held held;
    if (stream_ != nullptr) std::fclose(stream_);
    if (!keep_ && !path_.empty()) DeleteFileW(wide(path_).c_str());
    forget_scratch(slot_);
}

void replacing_output::open_target(const std::string &target) {
    const std::wstring name = wide(target);
    std::wstring full = full_name(name, shown_);
    DWORD error = 0;
    if (device_name(full)) {
        const device_or_file found = device_namespace_object(name, full, error);
        if (found.device != nullptr) {
            stream_ = found.device;
            owned_ = true;
            return;
        }
        if (!found.file) fail_with("cannot open " + shown_, error);
        // A file reached through a volume's device name: replaced like every file.
        full = *found.file;
    }
    // A name that ends in a separator stands for a folder (the system makes no file of such a name): the name
    // before the separator is looked at, and anything but a folder refused.
    const std::size_t end = full.find_last_not_of(L"\\/");
    const bool folder_only = full.size() > 3 && end + 1 < full.size();
    // A link or junction stays what it is: the file at its end is replaced.
    const std::wstring real = final_name(folder_only ? full.substr(0, end + 1) : full, shown_);
    const DWORD attributes = GetFileAttributesW(real.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            throw failure("cannot write " + shown_ + ": " + std::strerror(EISDIR));
        if (folder_only) fail_with("cannot write " + shown_, ERROR_DIRECTORY);
        // Refused as the system refuses to change it, before any work, and so that no scratch file would have
        // to be left or made read-only.
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) fail_with("cannot write " + shown_, ERROR_ACCESS_DENIED);
    } else {
        error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) fail_with("cannot write " + shown_, error);
        if (folder_only) fail_with("cannot write " + shown_, ERROR_PATH_NOT_FOUND);
    }
    // A name that is valid but near the limit of the plain form would not be once a scratch name follows its
    // folder: both are then taken in the extended form.
    const std::wstring place = long_form(real, folder_part(real).size());
    target_ = utf8(place);
    // Until it has replaced OUT, and its access list with it, the new contents are readable by their owner alone;
    // for a new OUT they have what every new file of the folder has.
    const bool replacing = attributes != INVALID_FILE_ATTRIBUTES;
    file_ = std::make_unique<scratch_file>(utf8(folder_part(place)), shown_, !replacing);
}

void replacing_output::commit_file() {
    file_->close();
    const std::wstring from = wide(file_->path());
    const std::wstring to = wide(target_);
    // The attributes that the system's replacement is to keep, given to the new file beforehand as well (where a
    // replacement takes them from the new file); read-only OUT was refused.
    const DWORD old_attributes = GetFileAttributesW(to.c_str());
    constexpr DWORD kept =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (old_attributes != INVALID_FILE_ATTRIBUTES && (old_attributes & kept) != 0)
        SetFileAttributesW(from.c_str(), old_attributes & kept);
    // The system's own replacement keeps the replaced file's access-control list, attributes (hidden, system,
    // read-only aside), alternate data streams and creation time; a new name is a plain rename.
    // The old file is kept under a name beside the scratch file's while the system works, so that every failure
    // it documents leaves OUT whole, old or new.
    const std::wstring backup = from.substr(0, from.size() - 4) + L".old";
    bool keep_new = false;
    try {
        if (replace_whole(to, from, backup, shown_, keep_new) == replaced::done) {
            file_->keep();
            return;
        }
    } catch (const failure &) {
        if (keep_new) file_->keep();
        throw;
    }
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0)
        fail_with("cannot replace " + shown_, GetLastError());
    file_->keep();
}

}  // namespace brodix
#endif
