// Windows: brodix.exe takes names in full from its wide-character command line and writes the file named, in
// place, to OUT, in a folder of that name, through TMP and from a program folder of that name; it writes
// devices as streams, refuses a read-only OUT before any work, leaves no scratch file when the replacement
// fails, puts the scratch file of a drive-relative OUT in the drive's current folder, keeps what the system's
// replacement keeps, and tells the system's own words for its errors.  No name is changed on its way: a file
// named through the device namespace is that file, a TMP or program folder outside the code page is never taken
// for its look-alike, a long name reaches the module by its short name, and a folder that ends in a double-byte
// character keeps that character.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "run_brodix.h"
#include "service_probe.h"
#include "temp_dir.h"
#include "windows_process.h"
#include "windows_text.h"

namespace {

namespace fs = std::filesystem;
using brodix1d::testing::read_file;
using brodix1d::testing::temp_dir;
using brodix_cli::service;
namespace windows = brodix1d::testing::windows;

const std::string plain = "0123456789abcdef";  // two blocks

// Names outside ASCII: a Latin one in the usual code pages, and a Japanese one whose Shift-JIS form has the
// byte of a backslash (0x5C) as its second byte.
const std::wstring names[] = {L"caf\u00e9", L"\u8868"};

struct wide_run {
    DWORD status = 0;
    std::string out;
    std::string err;
};

fs::path brodix_exe() { return fs::path(brodix_cli::brodix_program()); }

// Starts `program` with wide-character arguments and an empty file as standard input; with `hold_input` its input
// is a pipe whose writing end (`input`) the test holds, so that the process waits until finish() closes it.
struct started_process {
    PROCESS_INFORMATION pi{};
    HANDLE input = nullptr;  // the writing end of the input pipe, or null
};

started_process start(const fs::path &program, const std::vector<std::wstring> &args, const fs::path &io,
                      bool hold_input, DWORD flags = 0) {
    started_process p;
    HANDLE input = nullptr;
    if (hold_input) {
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
        if (!CreatePipe(&input, &p.input, &sa, 0)) throw std::runtime_error("no pipe");
        SetHandleInformation(p.input, HANDLE_FLAG_INHERIT, 0);
    } else {
        std::ofstream(io / "stdin").close();
        input = windows::inheritable_file(io / "stdin", false);
    }
    try {
        p.pi = windows::start_process(program, args, input, windows::inheritable_file(io / "stdout", true),
                                      windows::inheritable_file(io / "stderr", true), flags);
    } catch (...) {
        if (p.input != nullptr) CloseHandle(p.input);
        throw;
    }
    return p;
}

wide_run finish(started_process &p, const fs::path &io) {
    if (p.input != nullptr) CloseHandle(p.input);
    wide_run r;
    r.status = windows::wait_for_exit(p.pi);
    r.out = read_file(io / "stdout");
    r.err = read_file(io / "stderr");
    return r;
}

wide_run run_wide(const std::vector<std::wstring> &args, const fs::path &program = brodix_exe(), DWORD flags = 0) {
    temp_dir io;
    started_process p = start(program, args, io.path(), false, flags);
    return finish(p, io.path());
}

// A name that brodix printed (UTF-8) as a path.
fs::path path_from_utf8(const std::string &text) {
    return fs::path(std::u8string(reinterpret_cast<const char8_t *>(text.data()), text.size()));
}

void write_file(const fs::path &p, const std::string &bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// The scratch files that brodix left in `dir`.
std::vector<fs::path> scratch_files(const fs::path &dir) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(dir, ec))
        if (e.path().filename().wstring().rfind(L".brodix-", 0) == 0) found.push_back(e.path());
    return found;
}

class WindowsNames : public ::testing::Test {
protected:
    void SetUp() override {
        if (!brodix_cli::service_built(service::cipher)) GTEST_SKIP() << brodix_cli::service_note(service::cipher);
        // The ciphertext of `plain`, from ASCII names alone.
        const fs::path in = dir.write("ascii.bin", plain);
        const auto r = brodix_cli::run_brodix({"des", "encrypt", in.string(), (dir / "ascii.out").string()});
        ASSERT_EQ(r.status, 0) << r.err;
        cipher = read_file(dir / "ascii.out");
        ASSERT_EQ(cipher.size(), plain.size());
    }

    temp_dir dir;
    brodix_cli::scoped_env key{"BRODIX_DES_KEY", "0123456789ABCDEF"};
    std::string cipher;
};

TEST_F(WindowsNames, ANameOutsideAsciiIsWrittenItselfInPlaceToOutAndInAFolderOfThatName) {
    for (const std::wstring &name : names) {
        SCOPED_TRACE(fs::path(name).string());
        // In place.
        const fs::path file = dir.path() / (name + L".bin");
        write_file(file, plain);
        auto r = run_wide({L"des", L"encrypt", L"--in-place", file.wstring()});
        EXPECT_EQ(r.status, 0u) << r.err;
        EXPECT_EQ(read_file(file), cipher);
        // To OUT, and to OUT in a folder of that name.
        const fs::path folder = dir.path() / name;
        fs::create_directory(folder);
        for (const fs::path &out : {dir.path() / (name + L".out"), folder / L"out.bin"}) {
            r = run_wide({L"des", L"encrypt", (dir / "ascii.bin").wstring(), out.wstring()});
            EXPECT_EQ(r.status, 0u) << r.err;
            EXPECT_EQ(read_file(out), cipher);
        }
        EXPECT_TRUE(scratch_files(dir.path()).empty());
        EXPECT_TRUE(scratch_files(folder).empty());
    }
    // Nothing was written under another name.
    std::size_t entries = 0;
    for (const auto &e : fs::directory_iterator(dir.path())) (void)e, ++entries;
    EXPECT_EQ(entries, 2u + 3u * std::size(names));
}

TEST_F(WindowsNames, ANameOutsideAsciiReachesTheModuleByTheSameFile) {
    if (!brodix_cli::service_built(service::file_crc)) GTEST_SKIP() << brodix_cli::service_note(service::file_crc);
    const auto ascii = run_wide({L"crc", (dir / "ascii.bin").wstring()});
    ASSERT_EQ(ascii.status, 0u) << ascii.err;
    const std::string value = ascii.out.substr(0, ascii.out.find(' '));
    for (const std::wstring &name : names) {
        SCOPED_TRACE(fs::path(name).string());
        // A file of that name, and standard input kept in a scratch file in a TMP of that name.
        const fs::path folder = dir.path() / name;
        fs::create_directory(folder);
        const fs::path file = folder / (name + L".bin");
        write_file(file, plain);
        auto r = run_wide({L"crc", file.wstring()});
        EXPECT_EQ(r.status, 0u) << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find(' ')), value);

        SetEnvironmentVariableW(L"TMP", folder.wstring().c_str());
        temp_dir io;
        write_file(io / "stdin", plain);
        started_process p = start(brodix_exe(), {L"crc", L"-"}, io.path(), true);
        DWORD written = 0;
        WriteFile(p.input, plain.data(), static_cast<DWORD>(plain.size()), &written, nullptr);
        r = finish(p, io.path());
        SetEnvironmentVariableW(L"TMP", nullptr);
        EXPECT_EQ(r.status, 0u) << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find(' ')), value);
        EXPECT_TRUE(scratch_files(folder).empty());
    }
}

TEST_F(WindowsNames, AMissingNameOutsideTheCodePageIsRefusedWithTheSystemsWords) {
    if (!brodix_cli::service_built(service::file_crc)) GTEST_SKIP() << brodix_cli::service_note(service::file_crc);
    const auto r = run_wide({L"crc", (dir.path() / L"\u8868\u8868-missing.bin").wstring()});
    EXPECT_EQ(r.status, 1u);
    EXPECT_NE(r.err.find(brodix1d::loader::windows_words(ERROR_FILE_NOT_FOUND)), std::string::npos) << r.err;
}

TEST_F(WindowsNames, BrodixRunsFromAFolderOfSuchAName) {
    for (const std::wstring &name : names) {
        SCOPED_TRACE(fs::path(name).string());
        const fs::path folder = dir.path() / (L"bin-" + name);
        fs::create_directory(folder);
        fs::copy_file(brodix_exe(), folder / L"brodix.exe");
        fs::copy_file(brodix_exe().parent_path() / L"BRODIX1D.dll", folder / L"BRODIX1D.dll");
        const auto r = run_wide({L"des", L"encrypt", (dir / "ascii.bin").wstring(), (folder / L"out.bin").wstring()},
                                folder / L"brodix.exe");
        EXPECT_EQ(r.status, 0u) << r.err;
        EXPECT_EQ(read_file(folder / L"out.bin"), cipher);
    }
}

TEST_F(WindowsNames, AReadOnlyOrHeldOutIsLeftAsItWasWithNoScratchFile) {
    const fs::path out = dir / "out.bin";
    for (const bool read_only : {true, false}) {
        SCOPED_TRACE(read_only ? "read-only" : "held open");
        write_file(out, "old contents");
        HANDLE held = INVALID_HANDLE_VALUE;
        if (read_only)
            SetFileAttributesW(out.wstring().c_str(), FILE_ATTRIBUTE_READONLY);
        else  // open without sharing for deletion: the replacement must fail
            held = CreateFileW(out.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        const auto r = run_wide({L"des", L"decrypt", (dir / "ascii.bin").wstring(), out.wstring()});
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        SetFileAttributesW(out.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(r.status, 1u);
        if (read_only) {
            EXPECT_NE(r.err.find(brodix1d::loader::windows_words(ERROR_ACCESS_DENIED)), std::string::npos) << r.err;
        }
        EXPECT_EQ(read_file(out), "old contents");
        EXPECT_TRUE(scratch_files(dir.path()).empty());
    }
}

TEST_F(WindowsNames, ADeviceOutIsWrittenAsAStream) {
    for (const wchar_t *device : {L"NUL", L"nul.txt", L"sub\\..\\NUL"}) {
        SCOPED_TRACE(fs::path(device).string());
        const brodix_cli::scoped_cwd cwd(dir.path());
        const auto r = run_wide({L"des", L"encrypt", (dir / "ascii.bin").wstring(), device});
        EXPECT_EQ(r.status, 0u) << r.err;
        EXPECT_TRUE(scratch_files(dir.path()).empty());
        EXPECT_FALSE(fs::exists(dir / "nul.txt"));
    }
}

TEST_F(WindowsNames, TheConsoleAsOutIsOpenedAsADeviceBeforeAnyWork) {
    // Written where the process has a console; where it has none that can be written (wine without a display),
    // the console is refused when it is opened, before any work and with no scratch file.
    const brodix_cli::scoped_cwd cwd(dir.path());
    const auto r =
        run_wide({L"des", L"encrypt", (dir / "ascii.bin").wstring(), L"CON"}, brodix_exe(), CREATE_NEW_CONSOLE);
    if (r.status != 0) {
        EXPECT_EQ(r.status, 1u);
        EXPECT_TRUE(r.err.rfind("brodix: cannot open CON: ", 0) == 0 ||
                    r.err.rfind("brodix: cannot write CON: ", 0) == 0)
            << r.err;
    }
    EXPECT_EQ(r.err.find("replace"), std::string::npos) << r.err;
    EXPECT_TRUE(scratch_files(dir.path()).empty());
}

TEST_F(WindowsNames, ADriveRelativeOutHasItsScratchFileInTheDrivesCurrentFolder) {
    const std::wstring drive = dir.path().wstring().substr(0, 2);
    ASSERT_EQ(drive[1], L':');
    const fs::path root = drive + L"\\";
    const brodix_cli::scoped_cwd cwd(dir.path());
    temp_dir io;
    started_process p = start(brodix_exe(), {L"des", L"encrypt", L"-", drive + L"out.bin"}, io.path(), true);
    // The scratch file exists while brodix waits for its input.
    std::vector<fs::path> here, in_root;
    while ((here = scratch_files(dir.path())).empty() && (in_root = scratch_files(root)).empty() &&
           WaitForSingleObject(p.pi.hProcess, 5) == WAIT_TIMEOUT) {
    }
    DWORD written = 0;
    WriteFile(p.input, plain.data(), static_cast<DWORD>(plain.size()), &written, nullptr);
    const auto r = finish(p, io.path());
    EXPECT_EQ(here.size(), 1u) << "no scratch file in the drive's current folder";
    EXPECT_TRUE(in_root.empty()) << "a scratch file in the drive's root";
    EXPECT_EQ(r.status, 0u) << r.err;
    EXPECT_EQ(read_file(dir / "out.bin"), cipher);
}

TEST_F(WindowsNames, TheReplacementKeepsTheAttributesOfTheFileReplaced) {
    const fs::path out = dir / "out.bin";
    write_file(out, "old contents");
    SetFileAttributesW(out.wstring().c_str(), FILE_ATTRIBUTE_HIDDEN);
    const auto r = run_wide({L"des", L"encrypt", (dir / "ascii.bin").wstring(), out.wstring()});
    EXPECT_EQ(r.status, 0u) << r.err;
    EXPECT_EQ(read_file(out), cipher);
    EXPECT_NE(GetFileAttributesW(out.wstring().c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST_F(WindowsNames, AnInPlaceRunThroughALinkCiphersTheFileAtItsEnd) {
    const fs::path real = dir.write("real.bin", plain);
    const fs::path link = dir / "link.bin";
    // Wine 8 reports success and makes no link.
    if (!CreateSymbolicLinkW(link.wstring().c_str(), real.wstring().c_str(),
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) ||
        GetFileAttributesW(link.wstring().c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "no symbolic links here";
    const auto r = run_wide({L"des", L"encrypt", L"--in-place", link.wstring()});
    EXPECT_EQ(r.status, 0u) << r.err;
    EXPECT_EQ(read_file(real), cipher);
    EXPECT_NE(GetFileAttributesW(link.wstring().c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
}

TEST_F(WindowsNames, TheSystemsOwnWordsTellWhyANameCannotBeWritten) {
    const auto r =
        run_wide({L"des", L"encrypt", (dir / "ascii.bin").wstring(), (dir.path() / L"a<b" / L"out.bin").wstring()});
    EXPECT_EQ(r.status, 1u);
    EXPECT_EQ(r.err.find("Input/output error"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(brodix1d::loader::windows_words(ERROR_INVALID_NAME)), std::string::npos) << r.err;
}

// A name in the device namespace that reaches a file through its volume (\\.\C:\dir\f) names that file: it is
// replaced whole, in place as to OUT, never written over from its start with the old bytes left behind.
TEST_F(WindowsNames, AFileNamedThroughTheDeviceNamespaceIsReplacedWhole) {
    const std::string old(100000, 'o');
    const fs::path out = dir / "victim.bin";
    for (const bool in_place : {false, true}) {
        SCOPED_TRACE(in_place ? "in place" : "to OUT");
        write_file(out, in_place ? plain : old);
        const std::wstring device_form = L"\\\\.\\" + out.wstring();
        const auto r = in_place ? run_wide({L"des", L"encrypt", L"--in-place", device_form})
                                : run_wide({L"des", L"encrypt", (dir / "ascii.bin").wstring(), device_form});
        EXPECT_EQ(r.status, 0u) << r.err;
        const std::string now = read_file(out);
        EXPECT_EQ(now.size(), cipher.size());
        EXPECT_EQ(now.substr(0, cipher.size()), cipher);
        EXPECT_TRUE(scratch_files(dir.path()).empty());
    }
    // A new file by such a name is made in its folder.
    const fs::path fresh = dir / "fresh.bin";
    const auto r = run_wide({L"des", L"encrypt", (dir / "ascii.bin").wstring(), L"\\\\.\\" + fresh.wstring()});
    EXPECT_EQ(r.status, 0u) << r.err;
    EXPECT_EQ(read_file(fresh), cipher);
    // A read-only file by such a name is refused as by any name, and left as it was.
    const fs::path kept = dir.write("kept.bin", "the old contents");
    SetFileAttributesW(kept.wstring().c_str(), FILE_ATTRIBUTE_READONLY);
    const auto refused = run_wide({L"des", L"encrypt", (dir / "ascii.bin").wstring(), L"\\\\.\\" + kept.wstring()});
    SetFileAttributesW(kept.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(refused.status, 1u);
    EXPECT_EQ(read_file(kept), "the old contents");
    EXPECT_TRUE(scratch_files(dir.path()).empty());
}

// A TMP outside the system code page is refused with its reason; nothing is made in the folder whose name the
// code page's look-alikes spell (L for the L with stroke).
TEST_F(WindowsNames, ATmpOutsideTheCodePageIsRefusedNotTakenForALookAlike) {
    if (!brodix_cli::service_built(service::tempname)) GTEST_SKIP() << brodix_cli::service_note(service::tempname);
    if (GetACP() != 1252) GTEST_SKIP() << "needs code page 1252, not " << GetACP();
    const fs::path wanted = dir.path() / L"\u0141tmp";
    const fs::path look_alike = dir.path() / L"Ltmp";
    fs::create_directory(wanted);
    fs::create_directory(look_alike);
    for (const wchar_t *variable : {L"TMP", L"TEMP"}) {
        SCOPED_TRACE(fs::path(variable).string());
        const wchar_t *other = std::wstring(variable) == L"TMP" ? L"TEMP" : L"TMP";
        SetEnvironmentVariableW(other, nullptr);
        SetEnvironmentVariableW(variable, wanted.wstring().c_str());
        const auto r = run_wide({L"tempname", L"--create"});
        SetEnvironmentVariableW(variable, nullptr);
        EXPECT_EQ(r.status, 1u) << r.out;
        EXPECT_NE(r.err.find(fs::path(variable).string()), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_TRUE(fs::is_empty(look_alike));
        EXPECT_TRUE(fs::is_empty(wanted));
    }
}

// From a program folder outside the code page, the module never names a file in the look-alike folder.
TEST_F(WindowsNames, TheModuleNamesNoLookAlikeOfItsFolder) {
    if (GetACP() != 1252) GTEST_SKIP() << "needs code page 1252, not " << GetACP();
    const fs::path folder = dir.path() / L"\u0141bin";
    fs::create_directory(folder);
    fs::copy_file(brodix_exe(), folder / L"brodix.exe");
    fs::copy_file(brodix_exe().parent_path() / L"BRODIX1D.dll", folder / L"BRODIX1D.dll");
    const auto r = run_wide({L"path"}, folder / L"brodix.exe");
    EXPECT_EQ(r.out.find("Lbin"), std::string::npos) << r.out;
    if (r.status == 0) {
        EXPECT_EQ(path_from_utf8(r.out.substr(0, r.out.find('\n'))).wstring(), (folder / L"BRODIX1D.dll").wstring());
    } else {
        EXPECT_EQ(r.status, 1u);
        EXPECT_FALSE(r.err.empty());
    }
}

// A file whose full name is longer than the module's 260 bytes is checksummed by its short name.
TEST_F(WindowsNames, AFileOfALongNameIsCheckSummed) {
    if (!brodix_cli::service_built(service::file_crc)) GTEST_SKIP() << brodix_cli::service_note(service::file_crc);
    const auto ascii = run_wide({L"crc", (dir / "ascii.bin").wstring()});
    ASSERT_EQ(ascii.status, 0u) << ascii.err;
    fs::path folder = dir.path();
    while (folder.wstring().size() < 286 - 60)
        folder /= std::wstring(40, L'd') + std::to_wstring(folder.wstring().size());
    fs::create_directories(folder);
    const fs::path file = folder / (std::wstring(286 - folder.wstring().size() - 1, L'f'));
    ASSERT_EQ(file.wstring().size(), 286u);
    write_file(file, plain);
    const auto r = run_wide({L"crc", file.wstring()});
    EXPECT_EQ(r.status, 0u) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find(' ')), ascii.out.substr(0, ascii.out.find(' ')));
}

// brodix.exe carries a manifest that declares it aware of long names.
TEST(WindowsProgram, CarriesAManifestForLongNames) {
    HMODULE image = LoadLibraryExW(brodix_exe().wstring().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(image, nullptr) << GetLastError();
    std::string manifest;
    if (HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        const char *bytes = static_cast<const char *>(LockResource(LoadResource(image, found)));
        if (bytes != nullptr) manifest.assign(bytes, SizeofResource(image, found));
    }
    FreeLibrary(image);
    const std::size_t aware = manifest.find("<longPathAware");
    ASSERT_NE(aware, std::string::npos) << manifest;
    EXPECT_EQ(manifest.compare(manifest.find('>', aware) + 1, 4, "true"), 0) << manifest;
}

// In code page 932 the second byte of a double-byte character may be that of a backslash: a name made in a
// folder that ends in such a character lies in that folder.  Run with the process's code page 932 (the test
// program under a Japanese locale in wine, code_page_932_test.cmake); skipped in any other.
TEST_F(WindowsNames, ATemporaryNameLiesInAFolderThatEndsInADoubleByteCharacter) {
    if (!brodix_cli::service_built(service::tempname)) GTEST_SKIP() << brodix_cli::service_note(service::tempname);
    if (GetACP() != 932) GTEST_SKIP() << "needs code page 932, not " << GetACP();
    const fs::path folder = dir.path() / L"\u8868";  // 0x95 0x5C in code page 932
    fs::create_directory(folder);
    auto r = run_wide({L"tempname", folder.wstring()});
    ASSERT_EQ(r.status, 0u) << r.err;
    const fs::path named = path_from_utf8(r.out.substr(0, r.out.find('\n')));
    EXPECT_EQ(fs::path(folder.wstring() + L"\\").wstring(), named.parent_path().wstring() + L"\\") << r.out;
    r = run_wide({L"tempname", L"--create", folder.wstring()});
    ASSERT_EQ(r.status, 0u) << r.err;
    std::size_t made = 0;
    for (const auto &e : fs::directory_iterator(folder)) (void)e, ++made;
    EXPECT_EQ(made, 1u);
    for (const auto &e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().wstring().find(L"TMX"), std::wstring::npos) << "made beside the folder";
}

}  // namespace
#endif
