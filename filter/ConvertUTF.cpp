// ConvertUTF: module of the filter (being written).
