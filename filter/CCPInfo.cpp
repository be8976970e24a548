// CCPInfo: module of the filter (being written).
