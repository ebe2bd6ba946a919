"""The module's error records in words: the function behind each tag and the meaning of each error point."""

# Every tag that the module writes, on entry or with an error.
FUNCTIONS = {
    "A0000:0000": "lib",
    "A0000:0001": "handshake",
    "A0000:0002": "module path",
    "A0000:32768": "cipher",
    "A0001:0010": "drive_of_spec",
    "A0001:0020": "drive_of_letter",
    "A0001:0021": "drive_number",
    "A0002:0168": "crc16_msb",
    "A0002:0169": "crc32_msb",
    "A0002:0170": "crc16_lsb_inv",
    "A0002:0171": "crc16_lsb",
    "A0002:0172": "crc32_lsb_inv",
    "A0002:0173": "crc32_lsb",
    "A0003:0037": "drive_count",
    "A0003:0038": "drive_of_path",
    "A0003:0039": "copy_append",
    "A0003:0040": "copy_append",
    "A0003:0043": "trailing_sep",
    "A0003:0044": "chdrive_dir",
    "A0003:0046": "chdir_path",
    "A0003:0047": "get_cwd",
    "A0003:0286": "is_odd",
    "A0004:0110": "crc16_msb_inv",
    "A0004:0111": "crc32_msb_inv",
    "A0004:0125": "file_crc",
    "A0004:0127": "tempname",
    "A0004:0128": "tempname_env",
    "A0004:0130": "set_drive_dir",
    "A0004:0131": "drive_curdir",
    "A0004:0132": "drive_cwd",
}

# Every error point that the module records.
MEANINGS = {
    ("A0000:0000", 1): "no request record (a null pointer)",
    ("A0000:0001", 1): "no handle to compare (a null arg)",
    ("A0000:0002", 1): "no buffer for the name (a null arg)",
    ("A0000:0002", 2): "the module's file name does not fit 260 bytes (or cannot be had)",
    ("A0000:32768", 1): "no argument record (a null arg)",
    ("A0000:32768", 2): "no key",
    ("A0000:32768", 3): "no buffer for the blocks claimed",
    ("A0000:32768", 4): "no IV in CBC mode",
    ("A0003:0038", 1): "the full path cannot be formed",
    ("A0003:0040", 1): "no source text",
    ("A0003:0040", 2): "no suffix",
    ("A0003:0040", 3): "empty source text",
    ("A0003:0044", 1): "drive number out of range (no such drive)",
    ("A0003:0044", 2): "the directory cannot be changed",
    ("A0003:0046", 1): "the full path cannot be formed",
    ("A0003:0046", 2): "the path names no valid drive",
    ("A0003:0047", 1): "the current directory cannot be read",
    ("A0004:0125", 1): "the file cannot be opened",
    ("A0004:0125", 2): "the checksum calculation failed",
    ("A0004:0125", 3): "no argument record (a null arg)",
    ("A0004:0125", 4): "no variable for the result",
    ("A0004:0127", 1): "the current directory cannot be saved",
    ("A0004:0127", 2): "the directory of the target's drive cannot be saved (or the directory has no drive)",
    ("A0004:0127", 3): "the target directory cannot be entered",
    ("A0004:0127", 4): "no free temporary name is left in the directory",
    ("A0004:0127", 5): "the full path of the name cannot be formed",
    ("A0004:0127", 6): "the previous current directory cannot be restored",
    ("A0004:0127", 7): "the directory of the target's drive cannot be restored",
    ("A0004:0127", 8): "no argument record (a null arg)",
    ("A0004:0127", 9): "no buffer for the name",
    ("A0004:0128", 1): "the current directory cannot be read (neither TMP nor TEMP is set)",
    ("A0004:0128", 2): "no temporary name could be made in the chosen directory",
    ("A0004:0128", 3): "no argument record (a null arg)",
    ("A0004:0128", 4): "no buffer for the name",
    ("A0004:0130", 1): "the current directory cannot be saved",
    ("A0004:0130", 2): "the directory cannot be entered",
    ("A0004:0130", 3): "the saved directory cannot be entered again",
    ("A0004:0131", 1): "the drive's current directory cannot be read",
    ("A0004:0132", 1): "the drive's current directory cannot be read",
}


def describe_error(tag, point):
    """"A0004:0125 point 1 (file_crc: the file cannot be opened)"."""
    text = "%s point %d" % (tag, point)
    function = FUNCTIONS.get(tag)
    meaning = MEANINGS.get((tag, point))
    if function is None and meaning is None:
        return text + " (unknown to this binding)"
    text += " (" + (function or "unknown function")
    if meaning:
        text += ": " + meaning
    return text + ")"
