import QtQml
import Venquil.Theme

// The theme colours of a colour role ("success", "warning", "danger", "info", "neutral").
QtObject {
    function container(role) {
        switch (role) {
        case "success": return Theme.successContainer
        case "warning": return Theme.warningContainer
        case "danger": return Theme.dangerContainer
        case "info": return Theme.infoContainer
        }
        return Theme.surfaceContainerHigh
    }
    function onContainer(role) {
        switch (role) {
        case "success": return Theme.onSuccessContainer
        case "warning": return Theme.onWarningContainer
        case "danger": return Theme.onDangerContainer
        case "info": return Theme.onInfoContainer
        }
        return Theme.onSurface
    }
    function accent(role) {
        switch (role) {
        case "success": return Theme.success
        case "warning": return Theme.warning
        case "danger": return Theme.danger
        case "info": return Theme.info
        }
        return Theme.outline
    }
}
