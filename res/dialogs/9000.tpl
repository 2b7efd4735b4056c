# A page of the wizard that is not built yet.
frame | 413, 302 | frameless
-    | banner  | 0, 0, 413, 50     | 182 |
1018 | caption | 377, 0, 18, 14    |  | tabstop
1021 | caption | 395, 0, 18, 14    |  | tabstop
-    | label   | 20, 120, 373, 20  | This page is not available yet. | center
1008 | button  | 5, 282, 52, 16    | Help | tabstop
1030 | button  | 300, 282, 52, 16  | Back | tabstop
2    | button  | 357, 282, 52, 16  | Close | tabstop
