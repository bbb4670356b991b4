// A UTF-8 byte-order mark before the first line is not part of the script.
print("after the mark: " + __LINE__ + "\n");
