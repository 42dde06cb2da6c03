#pragma once

namespace quillock {

class CMainFrame;
class CommandRouter;
class PasswordDocument;

// How the window looks and what custom fields are called: the fonts of the three panes (kept
// for the user in the font profile), the tree's text colours of the open file, and the custom
// field names of the selected category.
class PreferenceCommands {
  public:
    PreferenceCommands(CMainFrame& frame, PasswordDocument& document)
        : m_frame(frame), m_doc(document) {}
    void Register(CommandRouter& router);

    void OnFontPreference();
    void OnColorSettings();
    void OnEditCustomFields();

  private:
    CMainFrame& m_frame;
    PasswordDocument& m_doc;
};

}  // namespace quillock
