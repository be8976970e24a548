// Exception: module of the filter (being written).
