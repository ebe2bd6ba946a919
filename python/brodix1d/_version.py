# The project's version (CMakeLists.txt, project(VERSION)); a test keeps the two equal.
__version__ = "1.0.0"
