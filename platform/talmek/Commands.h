// The UI core's commands: what a view hands to the host to run and record (the host takes it over), with
// the name and arguments a script replays it by; and the context a command runs in.
#pragma once

#include <vector>

#include "platform/zorvik/AString.h"

class IProject;
class IEditor;
class IDesignEditorInstance;

class VantrelCommand {
public:
    virtual ~VantrelCommand() = default;
    // Runs the command; false when it could not.
    virtual bool DoIt() = 0;
    // Takes back what DoIt did; false for commands that cannot be undone.
    virtual bool UndoIt() { return false; }
    virtual AString GetScriptCommand() const = 0;
    // Appends the arguments a script gives the command.
    virtual void GetScriptArguments(std::vector<AString>& arguments) const = 0;

    bool IsUndoable() const { return m_isUndoable; }
    void SetIsUndoable(bool undoable) { m_isUndoable = undoable; }

private:
    bool m_isUndoable = true;
};

class NonUndoableCommand : public VantrelCommand {
public:
    NonUndoableCommand() { SetIsUndoable(false); }
};

class VantrelCommandContext {
public:
    VantrelCommandContext(IProject* project, IEditor* editor, IDesignEditorInstance* designEditorInstance,
                          const AString& name)
        : m_project(project), m_editor(editor), m_designEditorInstance(designEditorInstance), m_name(name) {}

    IProject* GetProject() const { return m_project; }
    IEditor* GetEditor() const { return m_editor; }
    IDesignEditorInstance* GetDesignEditorInstance() const { return m_designEditorInstance; }
    const AString& GetName() const { return m_name; }

private:
    IProject* m_project;
    IEditor* m_editor;
    IDesignEditorInstance* m_designEditorInstance;
    AString m_name;
};
