// InsertString: module of the filter (being written).
