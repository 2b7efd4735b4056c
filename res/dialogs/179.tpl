# The run page.
frame | 413, 302 | frameless
1034 | button   | 295, 282, 57, 16  | Run Task | tabstop
2    | button   | 357, 282, 52, 16  | Close | tabstop
1008 | button   | 5, 282, 52, 16    | Help | tabstop
1030 | button   | 238, 282, 52, 16  | Back | tabstop
1033 | report   | 7, 58, 400, 201   |  | multiline, border, tabstop
-    | banner   | 0, 0, 413, 50     | 182 |
1018 | caption  | 377, 0, 18, 14    |  | tabstop
1021 | caption  | 395, 0, 18, 14    |  | tabstop
1019 | button   | 357, 263, 52, 16  | Stop | tabstop
1011 | progress | 6, 265, 347, 9    |  | border
