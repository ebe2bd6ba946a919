# linux-i386: the host-level tests (label "host") of the 32-bit build, under qemu-i386.
register_target linux-i386 target_linux_i386 g++-multilib qemu-user cmake ninja-build libgtest-dev
target_linux_i386() { target_linux linux-i386 -L host; }
