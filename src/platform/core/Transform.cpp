#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/GameObject.h"

namespace zarvel::platform {
namespace {
// Shared by all transforms, so no two rebuilds get the same stamp. It starts at 1, which leaves 0
// for a matrix not yet computed.
uint64_t nextStamp = 1;
}

void Transform::MarkDirty() {
    // Holds because computing a matrix first cleans all ancestors: a clean transform never sits
    // below a dirty one.
    if (dirty_) return;  // descendants are dirty already
    dirty_ = true;
    for (auto* c : children_) c->MarkDirty();
}

void Transform::SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    MarkDirty();
}
void Transform::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    MarkDirty();
}

Vec3 Transform::localEulerAngles() const {
    return glm::degrees(glm::eulerAngles(localRotation_));
}

const Mat4& Transform::localToWorldMatrix() const {
    if (dirty_) {
        // T * R * S composed directly: the moving track recomputes hundreds of these a step.
        Mat4 local = glm::mat4_cast(localRotation_);
        // Scaling the rotation's columns gives R * S without a full matrix product.
        local[0] *= localScale_.x;
        local[1] *= localScale_.y;
        local[2] *= localScale_.z;
        local[3] = Vec4(localPosition_, 1);
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        dirty_ = false;
        stamp_ = nextStamp++;
    }
    return world_;
}

uint64_t Transform::changeStamp() const {
    // Brings the matrix up to date first; otherwise a pending change would still show the old
    // stamp.
    localToWorldMatrix();
    return stamp_;
}

Vec3 Transform::position() const {
    return Vec3(localToWorldMatrix()[3]);
}

Quat Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

Vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(const Vec3& world) {
    SetLocalPosition(parent_ ? Vec3(glm::inverse(parent_->localToWorldMatrix()) * Vec4(world, 1))
                             : world);
}

void Transform::SetRotation(const Quat& world) {
    // World rotation is parent * local, so the parent's inverse goes on the left.
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * world : world);
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
    return Vec3(localToWorldMatrix() * Vec4(local, 1));
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    return Vec3(glm::inverse(localToWorldMatrix()) * Vec4(world, 1));
}

bool Transform::IsChildOf(const Transform* other) const {
    for (auto* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    // IsChildOf counts the transform itself, so this refuses both self-parenting and cycles.
    if (parent == parent_ || (parent && parent->IsChildOf(this))) return;
    // The world pose must be read before Reparent changes the parent it depends on.
    Vec3 pos = position();
    Quat rot = rotation();
    Vec3 scale = lossyScale();
    gameObject_->Reparent(parent);
    if (worldPositionStays) {
        SetPosition(pos);
        SetRotation(rot);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
        SetLocalScale(scale / glm::max(ps, Vec3(1e-6f)));
    }
    // MarkDirty stops at a transform already dirty; clearing the flag makes it walk on to the
    // children, whose matrices came from the old parent.
    dirty_ = false;
    MarkDirty();
}

int Transform::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : gameObject_->SiblingRoots();
    auto it = std::find(list.begin(), list.end(), this);
    return int(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    ++GameObject::treeStamp_;
    auto& list = parent_->children_;
    list.erase(std::find(list.begin(), list.end(), this));
    index = std::clamp(index, 0, int(list.size()));
    list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(1 << 30);
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty() && t) {
        auto slash = path.find('/');
        auto name = path.substr(0, slash);
        const Transform* next = nullptr;
        // The first child with the name is taken and there is no backtracking: for "a/b", a second
        // child named "a" is not searched.
        for (auto* c : t->children_)
            if (c->gameObject()->name() == name) {
                next = c;
                break;
            }
        t = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    // An empty path leaves t at this, which counts as not found.
    return const_cast<Transform*>(t == this ? nullptr : t);
}

}  // namespace zarvel::platform
