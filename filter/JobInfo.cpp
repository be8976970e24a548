// JobInfo: module of the filter (being written).
