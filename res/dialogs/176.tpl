# The search-options page.
frame | 413, 302 | frameless
# A drop-down list is as tall as its closed box here; its open list sizes itself.
-    | banner  | 0, 0, 413, 50      | 182 |
1018 | caption | 377, 0, 18, 14     |  | tabstop
1021 | caption | 395, 0, 18, 14     |  | tabstop
-    | group   | 10, 55, 393, 39    |  |
1022 | radio   | 15, 64, 133, 10    | Search duplicate item in same folder. | tabstop
1019 | radio   | 15, 79, 136, 10    | Search duplicate items across pst file. | tabstop
-    | group   | 10, 102, 393, 172  |  |
1037 | check   | 15, 101, 75, 10    | Select Date Range: | tabstop
1125 | radio   | 26, 117, 88, 10    | Predefined time period | tabstop
1073 | combo   | 37, 130, 243, 12   |  | tabstop
1126 | radio   | 26, 147, 104, 10   | Define time period manually | tabstop
-    | group   | 21, 148, 371, 117  |  |
1103 | label   | 58, 164, 37, 8     | Start Date: |
1099 | date    | 101, 161, 65, 15   |  | tabstop
1104 | label   | 175, 164, 33, 8    | End Date: |
1100 | date    | 213, 161, 64, 15   |  | tabstop
1002 | list    | 38, 180, 279, 78   |  | border, tabstop
1085 | button  | 324, 184, 48, 15   | Add | tabstop
1098 | button  | 324, 204, 50, 16   | Remove | tabstop
1008 | button  | 5, 282, 52, 16     | Help | tabstop
1030 | button  | 244, 282, 52, 16   | Back | tabstop
1016 | button  | 301, 282, 52, 16   | Next | tabstop
2    | button  | 357, 282, 52, 16   | Close | tabstop
