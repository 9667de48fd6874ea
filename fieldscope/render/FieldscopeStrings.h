// Fieldscope's resource strings: the texts its views, dialogs and commands load by id.
#pragma once

// Adds Fieldscope's strings to the UI core's string table; calling it again changes nothing.
void InstallFieldscopeStrings();
