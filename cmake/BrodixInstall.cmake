# Installation of the module, the host header and the command-line host.
