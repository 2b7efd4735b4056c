# The About box.
frame | 263, 166 | caption
-    | banner | 0, 0, 263, 52     | 181 |
1027 | label  | 10, 58, 243, 12   |  | center
1031 | link   | 10, 74, 243, 10   |  | center
1003 | link   | 10, 86, 243, 10   |  | center
1010 | link   | 10, 98, 243, 10   |  | center
1026 | label  | 10, 110, 243, 18  |  | center, multiline
-    | line   | 7, 130, 249, 2    |  |
1    | button | 106, 142, 50, 16  | OK | tabstop
