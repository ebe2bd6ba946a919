// The version information of the Windows binaries as Windows reads it (GetFileVersionInfo, as Explorer's file
// properties and installers do): the fixed block's file and product version are the project's, and the strings
// name the file, describe it and carry the copyright.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "module_session.h"

namespace {

// Reads the version resource of a binary into one buffer and answers questions from it.
// read_version_info fills the buffer, and the two methods look up a named string or the fixed
// block inside it; an empty buffer means that nothing could be read, so the test checks for that
// before it queries. The test then holds the module and the program beside it to the same version
// numbers.
struct version_info {
    std::vector<char> data;

    // A string that is absent or empty comes back as "(missing)", so a failed comparison shows it
    // plainly.
    std::string text(const char *name) const {
        char *value = nullptr;
        UINT size = 0;
        const std::string query = std::string("\\StringFileInfo\\040904B0\\") + name;
        if (!VerQueryValueA(data.data(), query.c_str(), reinterpret_cast<void **>(&value), &size) || size == 0)
            return "(missing)";
        // The copy ends at the first null, or at the reported size if there is none.
        return std::string(value, strnlen(value, size));
    }

    // The result points into data, so it is valid only while this object lives and its buffer is
    // unchanged.
    const VS_FIXEDFILEINFO *fixed() const {
        VS_FIXEDFILEINFO *info = nullptr;
        UINT size = 0;
        if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void **>(&info), &size) || size < sizeof *info)
            return nullptr;
        return info;
    }
};

version_info read_version_info(const std::string &path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    version_info v;
    if (size == 0) return v;
    v.data.resize(size);
    // A failed read would leave a buffer of zeros; clearing it keeps empty as the one sign of
    // failure.
    if (!GetFileVersionInfoA(path.c_str(), 0, size, v.data.data())) v.data.clear();
    return v;
}

TEST(VersionInfo, ModuleAndBrodixCarryTheProjectVersion) {
    const std::filesystem::path module = brodix1d::loader::default_module_path();
    const struct {
        std::filesystem::path file;
        DWORD type;
        const char *description;
    } binaries[] = {
        {module, VFT_DLL, "brodix1d utility module"},
        {module.parent_path() / "brodix.exe", VFT_APP, "brodix command-line host of the brodix1d module"},
    };
    // Each half packs two 16-bit parts: version 1.2.3 gives ms 0x00010002 and ls 0x00030000, the
    // fourth part being 0.
    const DWORD ms = (BRODIX1D_TEST_VERSION_MAJOR << 16) | BRODIX1D_TEST_VERSION_MINOR;
    const DWORD ls = BRODIX1D_TEST_VERSION_PATCH << 16;
    for (const auto &b : binaries) {
        SCOPED_TRACE(b.file.string());
        const version_info v = read_version_info(b.file.string());
        // Stops the whole test, so the second binary is not looked at when the first has no
        // version information.
        ASSERT_FALSE(v.data.empty()) << "no version information";
        const VS_FIXEDFILEINFO *fixed = v.fixed();
        ASSERT_NE(fixed, nullptr);
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
        EXPECT_EQ(fixed->dwFileVersionMS, ms);
        EXPECT_EQ(fixed->dwFileVersionLS, ls);
        EXPECT_EQ(fixed->dwProductVersionMS, ms);
        EXPECT_EQ(fixed->dwProductVersionLS, ls);
        EXPECT_EQ(fixed->dwFileType, b.type);
        EXPECT_EQ(v.text("ProductVersion"), BRODIX1D_TEST_VERSION);
        // The file version string spells out the fourth part, which the low half of ls holds as 0.
        EXPECT_EQ(v.text("FileVersion"), std::string(BRODIX1D_TEST_VERSION) + ".0");
        EXPECT_EQ(v.text("OriginalFilename"), b.file.filename().string());
        EXPECT_EQ(v.text("FileDescription"), b.description);
        EXPECT_EQ(v.text("ProductName"), "brodix1d");
        // Only the beginning is compared, so the years and the holder may change freely.
        EXPECT_EQ(v.text("LegalCopyright").rfind("Copyright (c) ", 0), 0u) << v.text("LegalCopyright");
    }
}

}  // namespace
