# The criteria-and-action page.
frame | 413, 302 | frameless
# A drop-down list is as tall as its closed box here; its open list sizes itself.
-    | banner  | 0, 0, 413, 50      | 182 |
1018 | caption | 377, 0, 18, 14     |  | tabstop
1021 | caption | 395, 0, 18, 14     |  | tabstop
-    | group   | 15, 202, 382, 38   |  |
-    | group   | 15, 74, 382, 59    | Select Comparison criteria: |
1012 | check   | 26, 93, 31, 10     | Text | tabstop
1013 | check   | 95, 93, 40, 10     | Subject | tabstop
1014 | check   | 165, 93, 57, 10    | Sender Email | tabstop
1015 | check   | 265, 93, 59, 10    | Sender Name | tabstop
1017 | check   | 26, 112, 59, 10    | Receiver Name | tabstop
1024 | check   | 95, 112, 62, 10    | Internet header | tabstop
1025 | check   | 165, 112, 96, 10   | Date and time of sending | tabstop
1026 | check   | 265, 112, 68, 10   | Attachment files | tabstop
-    | group   | 15, 145, 382, 50   |  |
1037 | radio   | 21, 201, 80, 10    | Make new pst file(s) | tabstop
-    | label   | 27, 161, 49, 8     | Choose action: |
1023 | combo   | 97, 158, 150, 12   |  | tabstop
1032 | label   | 27, 179, 62, 8     | Enter Folder name: |
1028 | edit    | 97, 176, 149, 14   |  | border, tabstop
1039 | radio   | 21, 145, 141, 10   | Remove Duplicates in original pst file(s) | tabstop
1011 | button  | 5, 282, 52, 16     | Help | tabstop
1016 | button  | 301, 282, 52, 16   | Next | tabstop
2    | button  | 357, 282, 52, 16   | Close | tabstop
1030 | button  | 245, 282, 52, 16   | Back | tabstop
1035 | check   | 17, 246, 109, 10   | Add PST file in outlook profile | tabstop
1009 | edit    | 21, 218, 348, 13   |  | border, tabstop
1031 | button  | 374, 216, 18, 16   | .... | tabstop
