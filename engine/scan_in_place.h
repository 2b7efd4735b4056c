#pragma once
// What the in-place scan does to an item whose key was seen before: the value of the action
// setting (the index in the action list).

enum DuplicateAction {
    ActionDeletePermanently = 0,
    ActionMarkAsExpire = 1,
    ActionMoveToDeletedFolder = 2,
    ActionPutFlag = 3,
    ActionCopyToSubFolder = 4,
    ActionMoveToSubFolder = 5,
};
