# The select-file page.
frame | 413, 302 | frameless
-    | banner  | 0, 0, 413, 50      | 182 |
1018 | caption | 377, 0, 18, 14     |  | tabstop
1021 | caption | 395, 0, 18, 14     |  | tabstop
-    | group   | 7, 66, 399, 64     |  |
1038 | radio   | 17, 78, 220, 10    | Select single PST file path: | tabstop
1009 | edit    | 17, 96, 328, 14    |  | border, tabstop
1031 | button  | 350, 96, 44, 14    | ... | tabstop
-    | group   | 7, 140, 399, 36    |  |
1037 | radio   | 17, 154, 220, 10   | Select mutiple PST Files | tabstop
1008 | button  | 5, 282, 52, 16     | Help | tabstop
1016 | button  | 300, 282, 52, 16   | Next | tabstop
2    | button  | 357, 282, 52, 16   | Close | tabstop
