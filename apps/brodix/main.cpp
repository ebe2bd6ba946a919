// brodix: a command-line host of the module.  It loads the module at run time and reaches every service
// through `lib`, as any host application does.
#include <cstdio>
#include <cstring>

#include "module_session.h"

int main(int argc, char **argv) {
    brodix1d::loader::module_session module;
    if (!module.load(brodix1d::loader::default_module_path())) {
        std::fprintf(stderr, "brodix: %s\n", module.error().c_str());
        return 1;
    }
    if (!module.handshake()) {
        std::fprintf(stderr, "brodix: the module refused the handshake\n");
        return 1;
    }
    if (argc > 1 && std::strcmp(argv[1], "path") == 0) {
        char path[LIB_PATH_MAX] = {};
        if (module.call(LIB_GROUP_MODULE, LIB_CMD_MODULE_PATH, path) != 0) {
            std::fprintf(stderr, "brodix: the module could not name its file\n");
            return 1;
        }
        std::printf("%s\n", path);
        return 0;
    }
    const lib_info *info = module.info();
    if (info == nullptr) {
        std::fprintf(stderr, "brodix: the module refused the information block\n");
        return 1;
    }
    std::printf("information block: words %d %d %d %d %d %d %d, context index %d\n", info->info_words[0],
                info->info_words[1], info->info_words[2], info->info_words[3], info->info_words[4],
                info->info_words[5], info->info_words[6], info->ctx_index);
    return 0;
}
