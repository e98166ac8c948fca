#include "app/MainScene.h"

// The busy indicator sprite comes with the engine's sprites.
void CMainScene::CreateBusyIndicator() {}
