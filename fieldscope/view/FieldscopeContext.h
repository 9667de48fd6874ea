// What the host's drawings learn from the view they are drawn in: the view itself, its design instance and
// how the selection is to be emphasised (the process-wide defaults, asked each time, never cached).
#pragma once

class IDesignInstance;
class IFieldscope;
class BasicDocBased3DView;

class IFieldscopeContext {
public:
    virtual bool GetIsEmphasizedSelection() const = 0;
    virtual float GetDeEmphasisTransparency() const = 0;
    virtual bool GetHasSelectionTransparency() const = 0;
    virtual float GetSelectionTransparency() const = 0;
    virtual IDesignInstance* GetDesignInstance() const = 0;
    virtual bool IsAnythingSelectedInView() const = 0;
    virtual const IFieldscope* GetIFieldscope() const = 0;
    // The view that made a context deletes it through this interface.
    virtual ~IFieldscopeContext() = default;
};

class CFieldscopeContext : public virtual IFieldscopeContext {
public:
    explicit CFieldscopeContext(const BasicDocBased3DView* view) : m_pView(view) {}
    CFieldscopeContext(const CFieldscopeContext&) = default;
    CFieldscopeContext& operator=(const CFieldscopeContext&) = default;

    bool GetIsEmphasizedSelection() const override;
    float GetDeEmphasisTransparency() const override;
    bool GetHasSelectionTransparency() const override;
    float GetSelectionTransparency() const override;
    IDesignInstance* GetDesignInstance() const override;
    // With selection visible, a selection anywhere in the document counts; otherwise only in this view.
    bool IsAnythingSelectedInView() const override;
    const IFieldscope* GetIFieldscope() const override;

private:
    const BasicDocBased3DView* m_pView;
};
