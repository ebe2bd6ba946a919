// Whether the module in this build has a service wired into `lib` yet.  A service that is not built answers -1
// without recording any error; a built one answers 0, or records why it failed.  Tests of a command whose
// service is absent are skipped with a note, never passed.
#pragma once

namespace brodix_cli {

enum class service { file_crc, cipher, tempname };

bool service_built(service which);

const char *service_note(service which);

}  // namespace brodix_cli

#define SKIP_UNLESS_BUILT(which)                                                                    \
    do {                                                                                            \
        if (!::brodix_cli::service_built(which)) GTEST_SKIP() << ::brodix_cli::service_note(which); \
    } while (0)
