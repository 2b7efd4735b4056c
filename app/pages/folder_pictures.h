#pragma once
// The pictures of the folder tree, drawn in code: one icon per FolderPicture index, in strip
// order (see folder_tree_rules.h). Needs a QGuiApplication.

#include <QIcon>
#include <vector>

std::vector<QIcon> MakeFolderPictures();
