// UserAuthentication: module of the filter (being written).
