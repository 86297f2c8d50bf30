#pragma once

// Marks a coroutine holds for its own life, in state it shares with its owner.
//
// A member coroutine whose owner went ends on its next await (`OwnerGone`, core/runtime/owner_guard.h), and
// its locals end then, after the owner. A mark that clears a member of the owner would write into the ended
// object; these marks hold the state itself, which the owner shares with them, so they touch nothing else.

#include <QSet>
#include <QString>

#include <memory>
#include <utility>

namespace venquil {

// Holds an id in a shared set from its start to its end.
class SharedSetMark {
public:
    SharedSetMark(std::shared_ptr<QSet<QString>> set, QString id) : _set(std::move(set)), _id(std::move(id)) {
        _set->insert(_id);
    }
    ~SharedSetMark() { _set->remove(_id); }
    SharedSetMark(const SharedSetMark&) = delete;
    SharedSetMark& operator=(const SharedSetMark&) = delete;

private:
    std::shared_ptr<QSet<QString>> _set;
    QString _id;
};

// Holds a shared flag raised from its start to its end.
class SharedFlagMark {
public:
    explicit SharedFlagMark(std::shared_ptr<bool> flag) : _flag(std::move(flag)) { *_flag = true; }
    ~SharedFlagMark() { *_flag = false; }
    SharedFlagMark(const SharedFlagMark&) = delete;
    SharedFlagMark& operator=(const SharedFlagMark&) = delete;

private:
    std::shared_ptr<bool> _flag;
};

} // namespace venquil
