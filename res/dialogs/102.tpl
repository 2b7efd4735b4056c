# The file-list page: a list of store files, added or found by a folder search.
frame | 413, 302 | frameless
-    | banner     | 0, 0, 413, 50      | 182 |
1018 | caption    | 377, 0, 18, 14     |  | tabstop
1021 | caption    | 395, 0, 18, 14     |  | tabstop
1017 | button     | 6, 57, 70, 16      | Add PST files | tabstop
1004 | button     | 80, 57, 75, 16     | Search PST files | tabstop
1006 | button     | 160, 57, 60, 16    | Remove | tabstop
1007 | button     | 224, 57, 62, 16    | Remove All | tabstop
1002 | list       | 7, 77, 398, 165    |  | border, tabstop
1014 | ellipsis   | 11, 246, 396, 15   |  |
1011 | progress   | 4, 267, 349, 10    |  |
1019 | button     | 357, 263, 52, 16   | Stop | tabstop
1008 | button     | 5, 282, 52, 16     | Help | tabstop
1015 | label      | 133, 287, 125, 8   |  |
1016 | button     | 301, 282, 52, 16   | Next | tabstop
2    | button     | 357, 282, 52, 16   | Close | tabstop
