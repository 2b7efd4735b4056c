#pragma once
// Control kinds of the two source pages' templates: "pathlabel" (the clickable path label,
// CLabel) and "ellipsis" (static text cut with an ellipsis, CEllipsisLabel).

void RegisterSourcePageControlKinds();
