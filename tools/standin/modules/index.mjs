// The stand-in's feature modules, installed in this order. Each exports
// { name, install(ctx) }; see server.mjs for what the context offers.

import agreement from './agreement.mjs'
import alertReport from './alertReport.mjs'
import appearance from './appearance.mjs'
import assetHost from './assetHost.mjs'
import auth from './auth.mjs'
import chests from './chests.mjs'
import collector from './collector.mjs'
import collection from './collection.mjs'
import common from './common.mjs'
import update from './update.mjs'
import rooms from './rooms.mjs'
import uidLogin from './uidLogin.mjs'
import ossNotice from './ossNotice.mjs'
import loginScript from './loginScript.mjs'

export const defaultModules = [common, alertReport, auth, assetHost, collector, appearance, chests, update, agreement, rooms, uidLogin, ossNotice, loginScript]
// The account's collection needs the appearance module's catalogue.
defaultModules.push(collection)
