#pragma once
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace zarvel::platform {

// A clean engine with a 480 x 800 screen (one pixel per reference unit) and helpers that
// drive frames and the pointer the way the backends do.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Shutdown();
        Input::Reset();
        Screen::width = 480;
        Screen::height = 800;
    }
    void TearDown() override {
        Engine::Shutdown();
        Input::Reset();
        Screen::width = 540;
        Screen::height = 960;
    }

    static GameObject* MakeCanvas(const char* name = "Canvas") {
        GameObject* go = GameObject::Create(name);
        go->AddComponent<RectTransform>();
        go->AddComponent<Canvas>();
        return go;
    }
    // A child with a fixed rectangle centred at pos (reference units from the parent's centre).
    static GameObject* MakeRect(const char* name, GameObject* parent, Vec2 pos, Vec2 size) {
        GameObject* go = GameObject::Create(name, &parent->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->Place(Vec2(0.5f), pos, size);
        return go;
    }
    static GameObject* MakeFull(const char* name, GameObject* parent) {
        GameObject* go = GameObject::Create(name, &parent->transform());
        go->AddComponent<RectTransform>()->Stretch();
        return go;
    }

    static void Frame(double dt = 1.0 / 60) { Engine::Get().Frame(dt); }
    static void Step() {
        Input::BeginFrame();
        Frame();
    }
    static void Press(Vec2 p) {
        Input::BeginFrame();
        Input::PointerDown(p);
        Frame();
    }
    static void Move(Vec2 p) {
        Input::BeginFrame();
        Input::PointerMove(p);
        Frame();
    }
    static void Release() {
        Input::BeginFrame();
        Input::PointerUp();
        Frame();
    }
    static void Tap(Vec2 p) {
        Press(p);
        Release();
    }
};

}  // namespace zarvel::platform
