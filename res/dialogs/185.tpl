# The single-PST page: one store file with its folder tree.
frame | 414, 302 | frameless
-    | banner     | 0, 0, 413, 50      | 182 |
1018 | caption    | 377, 0, 18, 14     |  | tabstop
1021 | caption    | 395, 0, 18, 14     |  | tabstop
1008 | button     | 5, 282, 52, 16     | Help | tabstop
1016 | button     | 301, 282, 52, 16   | Next | tabstop
2    | button     | 357, 282, 52, 16   | Close | tabstop
1041 | tree       | 16, 72, 200, 183   |  | border, tabstop
1042 | button     | 245, 282, 52, 16   | Back | tabstop
-    | group      | 9, 57, 396, 204    | Select folder to remove duplicate items, and click next to continue the process: |
-    | group      | 221, 72, 178, 183  | PST file Information: |
-    | label      | 228, 86, 48, 8     | PST File Name: |
1047 | pathlabel  | 228, 103, 164, 40  |  |
-    | label      | 227, 151, 64, 8    | PST file size(bytes): |
1043 | label      | 300, 152, 83, 15   |  |
-    | label      | 228, 175, 45, 8    | PST File type: |
1044 | label      | 300, 174, 83, 14   |  |
-    | label      | 228, 198, 37, 8    | Total Mails: |
1045 | label      | 300, 196, 83, 14   |  |
-    | label      | 228, 222, 40, 8    | Total folder: |
1046 | label      | 300, 222, 83, 14   |  |
1011 | progress   | 8, 266, 399, 10    |  | border
